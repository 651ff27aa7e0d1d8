// The installer's check of the checksum extension, made while the payload
// is read: the CRC-32 runs over every payload byte as the reader hands it
// out, so the installer file is neither read twice nor sought in.
#ifndef VEXA_PAYLOAD_PAYLOAD_CHECK_H
#define VEXA_PAYLOAD_PAYLOAD_CHECK_H

#include <stdint.h>

struct PayloadCheck {
  bool announced;   // the header carries "VXC1" and L
  bool tagDamaged;  // plain format with header bytes 80-87 not NUL: damage
  uint32_t length;  // L: header up to and including the terminator
  uint32_t taken;   // payload bytes handed out so far
  uint32_t crc;     // their CRC-32
};

// Starts the check from the install header's kInstallHeaderSize bytes,
// before they are handed out: nothing is counted yet. Makes the CRC table
// when needed.
void StartPayloadCheck(PayloadCheck* check, const uint8_t* header);

// True when the announced payload fits the installer file: from P, L bytes end
// within the file's size and within the MZ header, and leave room for the
// header and a terminator. Of a volume set (firstVolumeBytes not 0) the installer
// file holds only volume 1's bytes: they must fit instead of L. Always true
// without an announcement.
bool AnnouncementFits(const PayloadCheck* check, uint32_t payloadOffset, uint32_t headerEnd, int32_t fileSize,
                      uint32_t firstVolumeBytes);

// Counts and sums count payload bytes as they are handed out, the header
// first.
void SumPayloadBytes(PayloadCheck* check, const uint8_t* data, uint16_t count);

// Given the terminator's bytes, before they are summed: true when the
// payload is sound, that is without an announcement, or with one when the
// terminator ends exactly L bytes from P and holds the CRC-32 of every
// payload byte before it. False for a plain payload whose header's bytes
// 80-87 are damaged, whatever the terminator holds.
bool TerminatorMatches(const PayloadCheck* check, const uint8_t* terminator);

#endif
