// The standard FAT12 floppy formats of the PC, as their boot sectors'
// parameter blocks state them: the one table for cutting a set to floppies
// and for writing and reading floppy images. Freestanding.
#ifndef VEXA_FORMAT_FLOPPY_FORMAT_H
#define VEXA_FORMAT_FLOPPY_FORMAT_H

#include <stdint.h>

enum {
  kFloppySectorBytes = 512,
  kFloppyReservedSectors = 1,  // the boot sector
  kFloppyFatCount = 2,
  kFatDirEntryBytes = 32,
};

struct FloppyFormat {
  int32_t kb;
  uint16_t sectors;  // kFloppySectorBytes each, in all
  uint8_t sectorsPerCluster;
  uint16_t sectorsPerFat;
  uint16_t rootEntries;
  uint8_t media;  // the media descriptor byte
  uint16_t sectorsPerTrack;
  uint16_t heads;
};

const FloppyFormat kFloppyFormats[] = {
    {360, 720, 2, 2, 112, 0xFD, 9, 2},     {720, 1440, 2, 3, 112, 0xF9, 9, 2},
    {1200, 2400, 1, 7, 224, 0xF9, 15, 2},  {1440, 2880, 1, 9, 224, 0xF0, 18, 2},
    {2880, 5760, 2, 9, 240, 0xF0, 36, 2},
};
const int16_t kFloppyFormatCount = sizeof kFloppyFormats / sizeof kFloppyFormats[0];

// The format of kb kilobytes; nullptr for a size that has none.
inline const FloppyFormat* FloppyFormatOf(int32_t kb) {
  for (int16_t i = 0; i < kFloppyFormatCount; ++i)
    if (kFloppyFormats[i].kb == kb) return &kFloppyFormats[i];
  return nullptr;
}

// The sectors before the data area: the boot sector, the FATs and the root
// directory.
inline uint32_t FloppySystemSectors(const FloppyFormat& f) {
  return kFloppyReservedSectors + kFloppyFatCount * f.sectorsPerFat +
         (f.rootEntries * kFatDirEntryBytes + kFloppySectorBytes - 1) / kFloppySectorBytes;
}

// The clusters of the data area, numbered from 2.
inline uint32_t FloppyClusters(const FloppyFormat& f) {
  return (f.sectors - FloppySystemSectors(f)) / f.sectorsPerCluster;
}

inline uint32_t FloppyClusterBytes(const FloppyFormat& f) {
  return static_cast<uint32_t>(f.sectorsPerCluster) * kFloppySectorBytes;
}

#endif
