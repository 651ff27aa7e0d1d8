// Writing a freshly formatted FAT12 floppy image in memory: a boot sector
// with the format's parameter block, both FATs, the root directory with the
// label and the files, and their data, each file in consecutive clusters.
// Everything on it comes from what it is given, so the same disk gives the
// same bytes on every host.
#ifndef VEXA_TOOLS_COMMON_FAT12_WRITER_H
#define VEXA_TOOLS_COMMON_FAT12_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "format/dos_date.h"
#include "format/floppy_format.h"

namespace fat12 {

struct NewFile {
  std::string dosName;  // 8.3, upper case: "INSTALL.EXE"
  DosStamp stamp;
  const std::vector<uint8_t>* bytes = nullptr;  // the caller's, while the disk is written
};

struct NewDisk {
  const FloppyFormat* format = nullptr;
  std::string label;  // up to 11 characters, upper case; empty for none
  uint32_t serial = 0;
  DosStamp labelStamp;  // the label entry's date (none without a label)
  std::vector<NewFile> files;  // the root directory's, in order
};

// The data clusters the files take in whole clusters on format.
uint64_t ClustersFor(const FloppyFormat& format, const std::vector<NewFile>& files);

// The image of disk, format.sectors x 512 bytes. False with the reason in
// why, image untouched, when the files do not fit the data area or the root
// directory (with the label's entry) or a name or label is not one a FAT
// directory holds.
bool WriteImage(const NewDisk& disk, std::vector<uint8_t>* image, std::string* why);

// Sets the 12-bit FAT entry of cluster in the table at fat to value.
void PutFat12(uint8_t* fat, uint32_t cluster, uint32_t value);

}  // namespace fat12

#endif
