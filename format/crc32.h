// CRC-32 as zlib, PNG and ZIP compute it: reflected polynomial 0xEDB88320,
// register preset to all ones and inverted at the end.
#ifndef VEXA_FORMAT_CRC32_H
#define VEXA_FORMAT_CRC32_H

#include <stdint.h>

enum { kCrc32TableBytes = 1024 };

// Builds the 256-entry table (1 KB of static data). Called once at
// start-up; calling it again changes nothing.
void MakeCrc32Table();

// The CRC-32 of the bytes that gave crc followed by data[0..count-1]; crc is
// 0 before the first byte, and the result of one call may be passed to the
// next. The table must have been made.
uint32_t Crc32(uint32_t crc, const uint8_t* data, uint16_t count);

#endif
