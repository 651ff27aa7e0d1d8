// Reading a whole installer file: its MZ header, the install header, every
// record and every file's data, decoded, up to the terminator, stopping at
// the first damage. What it found is a Walked (walked_installer.h); its
// faults in words are in walk_faults.h.
#ifndef VEXA_TOOLS_VEXAPACK_PAYLOAD_WALK_H
#define VEXA_TOOLS_VEXAPACK_PAYLOAD_WALK_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/progress_line.h"
#include "tools/vexapack/further_volumes.h"
#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// Takes each file's bytes as the walk decodes them: Begin, its data in
// pieces, End once the file was read whole (not after damage inside it).
struct FileSink {
  virtual ~FileSink() = default;
  virtual void Begin(size_t index, const WalkedFile& file) = 0;
  virtual void Data(const uint8_t* data, size_t size) = 0;
  virtual void End(size_t index, const WalkedFile& file) = 0;
};

// Walks exe completely, decoding compressed data with the installer's own
// decoder. Every file read whole is in files; the first damage found ends the walk: not an MZ program, a
// payload area that does not hold the install header, bad magic words, a
// default directory or a name without a NUL, a name that is not a plain file
// name, a folder record whose size is not 1 to 64 or whose path breaks the
// rules, a negative size, a record or stored data cut short by the end of the
// payload area (the MZ header's end, or the file's end when that comes
// first), a compressed block that does not decode within that area, a
// missing terminator, a load image cut short. With checksums announced,
// every file read whole is also checked against its entry in the file
// table, and the announced length, the payload's CRC-32, the table's CRC-32
// and the count of file records against what was read; each mismatch is one
// checksum fault.
// A volume set is walked as one stream: further holds volumes 2 and on (as
// many as volume 1 announces; any left out count as missing), each checked
// for its header, identity, number, byte count and CRC-32 (a fault in
// volumeFaults), and joined while they fit together; a volume cut short
// is joined with the bytes it has and ends the stream, so that the walk
// reads every byte there is and the damage names the first file that is
// really incomplete. A file table cut short gives the entries it has.
// progress, when given, advances by each file walked and the payload bytes
// it takes.
// Each file's contents are kept in its record.
Walked WalkInstaller(const Bytes& exe, const std::vector<VolumeInput>& further = {},
                     progress::ProgressLine* progress = nullptr);

// Reads the file at path and walks it, in bounded pieces: no file's
// contents are kept, but handed to sink when one is given. False, after the
// reason on err, when it cannot be read; otherwise *walked holds the walk
// (damaged or not).
// A set's further volumes come from volumesDir, or beside path when empty.
// With a verb, a progress line on stderr when progress::Wanted says so
// (quiet: never) counts the files walked and the payload bytes of all the
// volumes.
struct WalkProgress {
  const char* verb = nullptr;  // nullptr: no line
  bool quiet = false;
};
bool WalkInstallerFile(const std::string& path, Walked* walked, std::FILE* err,
                       const std::string& volumesDir = "", const WalkProgress& progress = {},
                       FileSink* sink = nullptr);

}  // namespace vexapack

#endif
