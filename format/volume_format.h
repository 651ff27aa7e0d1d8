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
#include "format/dos_name.h"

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
  for (int16_t i = 0; i < 4; ++i)
    if (p[i] != tag[i]) return false;
  return true;
}

// What makes a set announcement one that cannot be followed: the one rule
// of plausibility for the installer and the tools alike.
enum class SetFault : int16_t {
  kNone,
  kVolumeCount,  // not 2 to 999 volumes
  kDiskCount,    // not 1 disk to the count of volumes
  kBaseName,     // not a DOS base name: 1 to 8 upper-case characters, no dot, no device
  kFirstVolume,  // volume 1 holds less than the install header
  kLength,       // L and the largest file table leave a further volume no byte behind volume 1's
};

// The most the stream holds past L: a file table of 65,535 entries.
const uint32_t kMaxFileTableBytes = 65535u * kFileTableEntrySize;

// The most bytes a stream announced with length L holds: L and the largest
// file table (at most 4 GiB - 1: a length that wrapped is not told apart).
inline uint32_t StreamBytesMax(uint32_t length) {
  uint32_t most = length + kMaxFileTableBytes;
  return most < length ? 0xFFFFFFFFu : most;
}

// Judges set, announced with length L (the checksum announcement's).
inline SetFault CheckVolumeSet(const VolumeSet& set, uint32_t length) {
  if (set.volumes < 2 || set.volumes > kMaxVolumes) return SetFault::kVolumeCount;
  if (set.disks < 1 || set.disks > set.volumes) return SetFault::kDiskCount;
  int16_t n = 0;
  for (; n < kSetBaseNameSize && set.baseName[n] != '\0'; ++n) {
    uint8_t c = static_cast<uint8_t>(set.baseName[n]);
    if (c == '.' || (c >= 'a' && c <= 'z')) return SetFault::kBaseName;
  }
  // Without a dot, CheckDosName judges a base name: its characters, its
  // length, no device.
  char upper[kDosNameMax + 1];
  if (CheckDosName(set.baseName, static_cast<uint16_t>(n), upper) != DosNameFault::kOk) return SetFault::kBaseName;
  if (set.firstBytes < kInstallHeaderSize) return SetFault::kFirstVolume;
  // Past L the stream holds the file table alone; every further volume
  // holds at least one byte.
  uint32_t further = static_cast<uint32_t>(set.volumes - 1);
  uint32_t most = StreamBytesMax(length);
  if (set.firstBytes > most || most - set.firstBytes < further) return SetFault::kLength;
  return SetFault::kNone;
}

// Reads the set announcement of the install header at header and judges
// it. False when the header announces no set: the checksum announcement,
// the path's NUL before defaultDir byte 48 and the tag are all needed for
// one. True otherwise, with *set filled and *fault the judgement
// (CheckVolumeSet).
inline bool ReadVolumeSet(const uint8_t* header, VolumeSet* set, SetFault* fault) {
  const uint8_t* dir = header + kHeaderDefaultDir;
  int16_t nul = 0;
  while (nul < kSetPathLimit && dir[nul] != 0) ++nul;
  // A path that ends before byte 48 leaves both announcements their bytes.
  if (nul == kSetPathLimit || !TagAt(header + kHeaderAnnouncement, kAnnouncementTag) ||
      !TagAt(header + kSetAnnouncement, kSetTag))
    return false;
  set->identity = Le32(header + kSetIdentity);
  set->volumes = Le16(header + kSetVolumeCount);
  set->disks = Le16(header + kSetDiskCount);
  for (int16_t i = 0; i < kSetBaseNameSize; ++i) set->baseName[i] = static_cast<char>(header[kSetBaseName + i]);
  set->baseName[kSetBaseNameSize] = '\0';
  set->firstBytes = Le32(header + kSetFirstVolumeBytes);
  *fault = CheckVolumeSet(*set, Le32(header + kHeaderAnnouncedLength));
  return true;
}

// The same, unjudged: true when the header announces a set.
inline bool ReadSetAnnouncement(const uint8_t* header, VolumeSet* set) {
  SetFault fault;
  return ReadVolumeSet(header, set, &fault);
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

// What keeps a further volume from being volume number of the set with
// identity: the one rule for the installer and the tools (the tools also
// hold its byte count against the file's size, which a floppy's reader
// learns only at the file's end).
enum class VolumeFault : int16_t {
  kNone,
  kNoHeader,     // no "VXV1" (or fewer bytes than a header)
  kOtherSet,     // another set's identity
  kOtherVolume,  // a volume of this set, but another number
  kEmpty,        // a volume of this set that holds no payload byte
};

// Judges the kVolumeHeaderSize bytes at p; *volume is filled whenever the
// tag is there.
inline VolumeFault CheckVolumeHeader(const uint8_t* p, uint32_t identity, uint16_t number, VolumeHeader* volume) {
  if (!ReadVolumeHeader(p, volume)) return VolumeFault::kNoHeader;
  if (volume->identity != identity) return VolumeFault::kOtherSet;
  if (volume->number != number) return VolumeFault::kOtherVolume;
  return volume->bytes == 0 ? VolumeFault::kEmpty : VolumeFault::kNone;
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
