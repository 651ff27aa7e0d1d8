// The layout of a volume set, as docs/payload-format.md ("Volume sets")
// describes it: one payload byte stream cut at any byte into volumes, volume
// 1 the installer file, every further volume BASE.002 to BASE.999 with a
// 20-byte volume header. The page gives each field's meaning, the identity
// and which disk a volume goes on; the offsets follow it. Little-endian.
//
// Volume 1's set announcement, counted only with the checksum announcement
// and the path's NUL before defaultDir byte 48:
//
//   header byte  size  field
//            56     4  "VXS1"
//            60     4  the set's identity
//            64     2  count of volumes, 2 to 999
//            66     2  count of disks, 1 to the count of volumes
//            68     8  base name of the volume files, NUL-padded, upper case
//            76     4  payload bytes in volume 1, from P (the header first)
//
// A further volume:
//
//   byte  size  field
//      0     4  "VXV1"
//      4     4  the set's identity, as in volume 1
//      8     2  volume number, 2 to the count of volumes
//     10     2  the disk it goes on, counted from 1
//     12     4  count n of payload bytes it holds, at least 1
//     16     4  CRC-32 of those n bytes
//     20     n  the payload bytes, the file's last byte the stream's
#ifndef VEXA_FORMAT_VOLUME_FORMAT_H
#define VEXA_FORMAT_VOLUME_FORMAT_H

#include <stdint.h>

#include "format/little_endian.h"
#include "format/payload_format.h"

enum {
  kSetAnnouncement = 56,
  kSetIdentity = 60,
  kSetVolumeCount = 64,
  kSetDiskCount = 66,
  kSetBaseName = 68,
  kSetFirstVolumeBytes = 76,
  kSetBaseNameSize = 8,
  kSetPathLimit = 48,     // the path's NUL must lie before this defaultDir byte
  kSetIdentityBytes = 56, // the header bytes the identity covers
  kMaxVolumes = 999,
};
const uint8_t kSetTag[4] = {'V', 'X', 'S', '1'};

enum {
  kVolumeHeaderSize = 20,
  kVolumeSignature = 0,
  kVolumeIdentity = 4,
  kVolumeNumber = 8,
  kVolumeDisk = 10,
  kVolumeBytes = 12,
  kVolumeCrc = 16,
};
const uint8_t kVolumeTag[4] = {'V', 'X', 'V', '1'};

// What volume 1 says of its set.
struct VolumeSet {
  uint32_t identity;
  uint16_t volumes;
  uint16_t disks;
  char baseName[kSetBaseNameSize + 1];  // NUL-terminated
  uint32_t firstBytes;                  // payload bytes in volume 1
};

// A further volume's header.
struct VolumeHeader {
  uint32_t identity;
  uint16_t number;
  uint16_t disk;
  uint32_t bytes;
  uint32_t crc;
};

inline bool TagAt(const uint8_t* p, const uint8_t* tag) {
  return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

// True when the install header at header announces a set (with checksums
// announced, the path short enough and the tag in place); *set is then
// filled, unchecked beyond that.
inline bool ReadSetAnnouncement(const uint8_t* header, VolumeSet* set) {
  uint32_t length;
  if (!ReadAnnouncement(header, &length)) return false;
  const uint8_t* dir = header + kHeaderDefaultDir;
  int16_t nul = 0;
  while (nul < kSetPathLimit && dir[nul] != 0) ++nul;
  if (nul == kSetPathLimit || !TagAt(header + kSetAnnouncement, kSetTag)) return false;
  set->identity = Le32(header + kSetIdentity);
  set->volumes = Le16(header + kSetVolumeCount);
  set->disks = Le16(header + kSetDiskCount);
  for (int16_t i = 0; i < kSetBaseNameSize; ++i) set->baseName[i] = static_cast<char>(header[kSetBaseName + i]);
  set->baseName[kSetBaseNameSize] = '\0';
  set->firstBytes = Le32(header + kSetFirstVolumeBytes);
  return true;
}

// True when set is one the reader can follow: 2 to 999 volumes on 1 to that
// many disks, a base name of 1 to 8 characters, at least the install header
// in volume 1.
inline bool SetIsPlausible(const VolumeSet& set) {
  return set.volumes >= 2 && set.volumes <= kMaxVolumes && set.disks >= 1 && set.disks <= set.volumes &&
         set.baseName[0] != '\0' && set.firstBytes >= kInstallHeaderSize;
}

// Writes the set announcement into the install header at header, whose path
// must end before defaultDir byte 48.
inline void PutSetAnnouncement(uint8_t* header, const VolumeSet& set) {
  for (int16_t i = 0; i < 4; ++i) header[kSetAnnouncement + i] = kSetTag[i];
  PutLe32(header + kSetIdentity, set.identity);
  PutLe16(header + kSetVolumeCount, set.volumes);
  PutLe16(header + kSetDiskCount, set.disks);
  bool ended = false;
  for (int16_t i = 0; i < kSetBaseNameSize; ++i) {
    ended = ended || set.baseName[i] == '\0';
    header[kSetBaseName + i] = ended ? 0 : static_cast<uint8_t>(set.baseName[i]);
  }
  PutLe32(header + kSetFirstVolumeBytes, set.firstBytes);
}

// True when the kVolumeHeaderSize bytes at p begin with "VXV1"; *volume is
// then filled.
inline bool ReadVolumeHeader(const uint8_t* p, VolumeHeader* volume) {
  if (!TagAt(p + kVolumeSignature, kVolumeTag)) return false;
  volume->identity = Le32(p + kVolumeIdentity);
  volume->number = Le16(p + kVolumeNumber);
  volume->disk = Le16(p + kVolumeDisk);
  volume->bytes = Le32(p + kVolumeBytes);
  volume->crc = Le32(p + kVolumeCrc);
  return true;
}

inline void PutVolumeHeader(uint8_t* p, const VolumeHeader& volume) {
  for (int16_t i = 0; i < 4; ++i) p[kVolumeSignature + i] = kVolumeTag[i];
  PutLe32(p + kVolumeIdentity, volume.identity);
  PutLe16(p + kVolumeNumber, volume.number);
  PutLe16(p + kVolumeDisk, volume.disk);
  PutLe32(p + kVolumeBytes, volume.bytes);
  PutLe32(p + kVolumeCrc, volume.crc);
}

// Writes the name of volume number (2 to 999) of the set with base name
// base into out (at least 13 bytes): "INSTALL.002". Returns its length.
inline int16_t VolumeFileName(const char* base, uint16_t number, char* out) {
  int16_t n = 0;
  for (; n < kSetBaseNameSize && base[n] != '\0'; ++n) out[n] = base[n];
  out[n++] = '.';
  out[n++] = static_cast<char>('0' + number / 100 % 10);
  out[n++] = static_cast<char>('0' + number / 10 % 10);
  out[n++] = static_cast<char>('0' + number % 10);
  out[n] = '\0';
  return n;
}

#endif
