// Reading a FAT12 disk image in memory: its parameter block, its FAT and
// every directory, each file's clusters followed and checked, so that a
// disk whose FAT or directories were damaged is told from a sound one.
#ifndef VEXA_TOOLS_COMMON_FAT12_READER_H
#define VEXA_TOOLS_COMMON_FAT12_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "format/dos_date.h"

namespace fat12 {

struct DiskEntry {
  std::string path;  // "SUB\FILE.TXT", the names as stored (CP437), trailing blanks dropped
  bool folder = false;
  uint32_t size = 0;  // a file's; 0 for a folder
  DosStamp stamp;
  std::vector<uint32_t> clusters;  // in order
};

struct Disk {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t clusters = 0;      // of the data area, numbered from 2
  uint32_t freeClusters = 0;  // marked free in the FAT
  uint64_t imageBytes = 0;    // what the parameter block says the disk holds
  std::string label;          // from the root directory; empty when it has none
  std::vector<DiskEntry> entries;  // every file and folder, each folder before what it holds
  size_t dataAt = 0;          // where cluster 2 begins in the image
};

// Reads image (size bytes) as a FAT12 disk into disk. False with the fault
// in why (the image unchanged): a boot sector without a FAT12 parameter
// block that the image holds whole, a cluster chain that leaves the disk,
// meets a free or bad cluster, shares a cluster with another or is longer
// or shorter than its file, a name no FAT directory holds, folders nested
// past DOS's reach.
bool ReadDisk(const uint8_t* image, size_t size, Disk* disk, std::string* why);

// The bytes of file entry of disk, read from image (which ReadDisk read).
std::vector<uint8_t> FileBytes(const uint8_t* image, const Disk& disk, const DiskEntry& entry);

}  // namespace fat12

#endif
