// The LZW decoder of compressed payload files: one independent block per
// 16,384-byte chunk, codes of 9 to 12 bits least significant bit first, the
// width growing one code early, a fresh dictionary after the 3,840th code,
// no clear and no end code.
#ifndef VEXA_PAYLOAD_LZW_DECODER_H
#define VEXA_PAYLOAD_LZW_DECODER_H

#include <stdint.h>

enum {
  kLzwDictionaryEntries = 4096,
  kLzwDictionaryBytes = 24576,  // 4,096 entries of three 16-bit words
  kLzwWindowSize = 16386,
  kLzwChunkSize = 16384,
};

// Decodes the block at the own file's position into dest, which holds at
// least count bytes (1..16,384). Returns count, leaving the own file on the
// first byte behind the block; or -1 when no dictionary could be allocated
// (nothing read, position unchanged) or the block is malformed (a first
// code of 256 or more, a code above the next free code, a string running
// past count, or bytes the own file does not have; the own file is then
// back at the block start). Nothing is written outside dest[0..count-1] and
// the dictionary is freed on every path.
int16_t DecodeBlock(int16_t ownFile, uint8_t* dest, uint16_t count);

// Decodes a compressed file of size bytes block by block through the copy
// buffer into outFile (-1: only consumed). kCopyComplete, kCopyIncomplete
// when a write came short, kCopyLost when a block could not be decoded.
int16_t CopyCompressed(int16_t ownFile, int16_t outFile, int32_t size);

#endif
