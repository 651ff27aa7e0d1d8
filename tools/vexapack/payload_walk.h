// Reading a whole installer file: its MZ header, the install header, every
// record and every file's data, decoded, up to the terminator, stopping at
// the first damage.
#ifndef VEXA_TOOLS_VEXAPACK_PAYLOAD_WALK_H
#define VEXA_TOOLS_VEXAPACK_PAYLOAD_WALK_H

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "format/product_block.h"
#include "tools/common/progress_line.h"

namespace vexapack {

using Bytes = std::vector<uint8_t>;

struct WalkedFile {
  std::string folder;       // the DOS path of its folder record's folder; "" for the destination
  size_t recordOffset = 0;  // in the installer file
  size_t dataOffset = 0;
  size_t dataBytes = 0;     // bytes of the payload the data takes
  Bytes nameField;          // the 13 bytes as stored
  std::string name;         // up to the NUL
  int32_t size = 0;
  uint8_t kind = 0;         // the kind byte: stored, or any other value but the folder record's for LZW
  uint16_t time = 0, date = 0;
  Bytes contents;           // the file as the installer would write it, when the walk keeps it
  uint32_t crc = 0;         // CRC-32 of the file as the installer would write it
  // The installer fails it: its name is no record name (IsRecordName), or
  // an earlier record has its path.
  bool refused = false;
  // With checksums: the file's entry in the file table, when it has one,
  // and whether contents match it (without an entry, of a set: whether
  // its record and data lie in further volumes whose CRC-32s hold).
  bool haveTableCrc = false;
  uint32_t tableCrc = 0;
  bool verified = false;
};

// A folder record: where it lies, its path ("" for the destination), and
// the index in files of the first file behind it.
struct WalkedFolder {
  size_t recordOffset = 0;
  std::string path;
  size_t firstFile = 0;
};

// The path of a file below the destination: "SOUND\SB16.DRV".
inline std::string DosPathOf(const WalkedFile& f) { return f.folder.empty() ? f.name : f.folder + "\\" + f.name; }

// One volume of a set as the walk met it: its file's name, where its
// payload bytes stand in the joined stream (offsets as if volume 1's MZ
// header carried the whole stream) and in its file.
struct WalkedVolume {
  std::string file;
  uint16_t number = 1, disk = 1;
  size_t joinedStart = 0;  // the stream offset of its first payload byte, counted from volume 1's byte 0
  size_t fileStart = 0;    // where that byte stands in its file
  size_t bytes = 0;        // payload bytes it holds (of a volume cut short, those it has)
  bool crcHeld = false;    // its CRC-32 matches its header's (never for volume 1, which has none)
};

// A further volume handed to the walk: the name to give it in faults, and
// its bytes when it was found, held in bytes or, when fd is open, read
// from fd (fileBytes long; the descriptor stays the caller's).
struct VolumeInput {
  std::string file;
  bool found = false;
  std::string why;  // when not found: why it could not be read
  Bytes bytes;
  int fd = -1;
  size_t fileBytes = 0;
};

// Takes each file's bytes as the walk decodes them: Begin, its data in
// pieces, End once the file was read whole (not after damage inside it).
struct FileSink {
  virtual ~FileSink() = default;
  virtual void Begin(size_t index, const WalkedFile& file) = 0;
  virtual void Data(const uint8_t* data, size_t size) = 0;
  virtual void End(size_t index, const WalkedFile& file) = 0;
};

// One fault found by the checksums: where it lies and what it is.
struct ChecksumFault {
  size_t offset = 0;
  std::string what;
};

struct Walked {
  // The product texts, when the load image carries a block.
  bool hasTexts = false;
  ProductTexts texts{};
  uint32_t payloadOffset = 0;  // P
  uint32_t headerBytes = 0;    // header paragraphs x 16: where the payload area ends
  uint16_t relocationCount = 0;
  uint16_t magic1 = 0, magic2 = 0;
  int32_t requiredKb = 0;
  std::string defaultDir;
  std::vector<WalkedFile> files;  // the files read whole before any damage
  std::vector<WalkedFolder> folders;  // the folder records read before any damage
  size_t terminatorOffset = 0;
  // The first damage: where it lies in the file and what it is.
  bool damaged = false;
  size_t damageOffset = 0;
  std::string damage;
  // The checksum extension. Announced: the header carries "VXC1" and L, and
  // the terminator and file table were looked for where L places them
  // (whatever record of size 0 the walk met first).
  bool announced = false;
  uint32_t announcedLength = 0;           // L
  size_t tableOffset = 0;                 // P + L
  uint16_t tableCount = 0;                // the terminator's count of file records
  // The faults found beside the first damage, each where it lies, sorted
  // by offset: with checksums every mismatch; always a name that is no
  // record name, a second record of the same path, a plain header whose
  // bytes 80-87 are not NUL.
  std::vector<ChecksumFault> checksumFaults;
  // A volume set: volume 1 announces it; volumes lists every volume read
  // (volume 1 first), volumeFaults the volumes missing, wrong or damaged,
  // each "FILE: what".
  bool isSet = false;
  uint32_t setIdentity = 0;
  uint16_t setVolumes = 1, setDisks = 1;
  std::string setBaseName;
  std::vector<WalkedVolume> volumes;
  std::vector<std::string> volumeFaults;
  // True when the installer is sound: no damage, and with checksums no fault.
  bool Sound() const { return !damaged && checksumFaults.empty() && volumeFaults.empty(); }
};

// Walks exe completely, decoding compressed data with the installer's own
// decoder. Every file read whole
// is in files; the first damage found ends the walk: not an MZ program, a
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

// The volumes that the set of volume 1 (exe, at path) announces, read from
// dir, or from path's folder when dir is empty: BASE.002 and on, the name's
// case as it stands or, when no file has it, any case. Opened, not read,
// when open (the caller closes each fd).
std::vector<VolumeInput> ReadFurtherVolumes(const std::string& path, const Bytes& exe, const std::string& dir,
                                            bool open = false);

// Reads the file at path whole. False with "PATH: cannot be read: reason"
// in error.
bool ReadInstallerFile(const std::string& path, Bytes* exe, std::string* error);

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
// The first damage as one line: "PATH: offset N: what" (in a set, the
// volume's file and the offset in it).
std::string DamageLine(const std::string& path, const Walked& walked);
// Every fault found, structure first, one line each in the same form.
std::vector<std::string> FaultLines(const std::string& path, const Walked& walked);

}  // namespace vexapack

#endif
