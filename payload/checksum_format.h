// The checksum extension of the payload format.
//
// Announcement: the last 8 bytes of defaultDir (install header bytes 80-87)
// hold "VXC1" and a 32-bit little-endian length L, the payload bytes from
// the install header's first byte up to and including the terminator. A
// reader honours it only when the path's NUL lies before defaultDir byte 72;
// in the plain format these bytes are NUL padding.
// Terminator (22 bytes): size 0 in bytes 0-3; bytes 4-7 the CRC-32 of every
// payload byte before the terminator, header included; bytes 8-11 the CRC-32
// of the file table; bytes 12-13 the count of file records; the rest zero.
// File table, directly behind the terminator: one 32-bit little-endian
// CRC-32 per file record, in record order, of the file's decoded content.
#ifndef VEXA_PAYLOAD_CHECKSUM_FORMAT_H
#define VEXA_PAYLOAD_CHECKSUM_FORMAT_H

#include <stdint.h>

#include "payload/little_endian.h"

enum {
  kAnnouncementAt = 80,          // in the install header
  kAnnouncementSize = 8,
  kAnnouncedPathLimit = 72,      // the path's NUL lies before this defaultDir byte
  kTerminatorPayloadCrcAt = 4,   // in the terminator
  kTerminatorTableCrcAt = 8,
  kTerminatorFileCountAt = 12,
  kFileTableEntrySize = 4,
};

// The four bytes that open the announcement.
const uint8_t kAnnouncementTag[4] = {'V', 'X', 'C', '1'};

// True when the 88 install header bytes announce checksums; *length is then
// L.
inline bool ReadAnnouncement(const uint8_t* header, uint32_t* length) {
  const uint8_t* dir = header + 8;
  int16_t nul = 0;
  while (nul < kAnnouncedPathLimit && dir[nul] != 0) ++nul;
  if (nul == kAnnouncedPathLimit) return false;
  const uint8_t* a = header + kAnnouncementAt;
  for (int16_t i = 0; i < 4; ++i)
    if (a[i] != kAnnouncementTag[i]) return false;
  *length = Le32(a + 4);
  return true;
}

#endif
