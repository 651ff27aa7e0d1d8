// Floppy disk images holding an installer and the files that travel with
// it: standard FAT12 formats a PC, an emulator or a floppy-drive emulator
// reads, written by the tool itself (tools/common/fat12_writer.h).
#ifndef VEXA_TOOLS_VEXAPACK_FLOPPY_IMAGE_H
#define VEXA_TOOLS_VEXAPACK_FLOPPY_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexapack {

struct ImageOptions {
  std::string output;
  int formatKb = 0;                // one of 360, 720, 1200, 1440, 2880; 0: a set's own, else 1440
  std::string label;               // volume label
  bool labelGiven = false;         // false: the disk has none
  std::string installer;           // an installer file (MZ with a payload)
  std::vector<std::string> files;  // more files for the root directory
  bool progress = false;           // a progress line on stderr (the caller asks progress::Wanted)
  std::string date;                // YYYY-MM-DDTHH:MM:SS for every file; empty: each file's own
  int64_t sourceDateEpoch = -1;    // 0 or more: no date later than it, all dates in UTC
};

// The floppy formats, in KB.
const std::vector<int>& FloppyFormats();

// The format a set's disks were cut for: the smallest floppy that holds
// each disk's volumes in whole clusters (a set cut to floppies fills disk
// 1 to the last cluster of its format). 0 when none holds them.
int SetFormatKb(const std::vector<std::vector<uint64_t>>& diskFileSizes);

// Writes options.output: a freshly formatted floppy with the installer and
// the files in its root directory, in that order, under their upper-cased
// 8.3 names and dated as build dates files (their modification times in
// local time; options.date, or UTC no later than sourceDateEpoch, when
// given); the label entry takes the newest of those dates, the volume
// serial a hash of what the disk holds, so the same inputs give the same
// bytes on every host. False with one line in error naming the file and
// the fault (a name that is not 8.3, two files with one DOS name, a folder,
// a file that cannot be read, an installer without a payload, a bad label,
// files that do not fit, saying by how many bytes); then nothing is left at
// output.
bool MakeFloppyImage(const ImageOptions& options, std::string* error);

}  // namespace vexapack

#endif
