// The LZW decoder of compressed payload files: one independent block per
// 16,384-byte chunk, codes of 9 to 12 bits least significant bit first, the
// width growing one code early, a fresh dictionary after the 3,840th code,
// no clear and no end code.
//
// It works on memory, in the manner of zlib's next_in/avail_in: the caller
// hands it the input it has, the decoder takes the whole codes it can and
// says when it needs more, and the caller brings more (keeping the bytes
// not yet used) and calls again. It reads no file and takes no memory: the
// caller hands it the dictionary too, as zlib's and lz4's callers hand
// theirs their state.
#ifndef VEXA_PAYLOAD_LZW_DECODER_H
#define VEXA_PAYLOAD_LZW_DECODER_H

#include <stdint.h>

enum {
  kLzwDictionaryEntries = 4096,
  kLzwDictionaryBytes = 24576,  // 4,096 entries of three 16-bit words
  kLzwChunkSize = 16384,
  // The longest block: 16,384 codes of a single byte each, at the widths of
  // four full dictionary cycles and 1,024 codes of a fifth.
  kLzwMaxBlockBytes = 22912,
};

// The decoding of one block. The caller sets nextIn and availIn before
// every call; the rest belongs to the decoder (set up by LzwStart).
struct LzwStream {
  const uint8_t* nextIn;  // the input not yet used
  uint16_t availIn;       // bytes at nextIn
  uint16_t produced;      // bytes of dest written so far
  // The decoder's state between calls.
  uint8_t* dest;
  uint16_t count;
  void* dictionary;  // the caller's kLzwDictionaryBytes
  uint16_t nextFree, width, bit;
};

// How a decode ends. A block is malformed when it holds a first code of 256
// or more, a code above the next free code, or a string running past
// count.
enum class LzwResult : int16_t { kDone = 0, kMoreInput = 1, kMalformed = -1 };

// Prepares s to decode a block of count bytes (1..16,384) into dest, with
// dictionary (kLzwDictionaryBytes, 2-byte aligned, the caller's until the
// block is done or given up; its contents need no setting up).
void LzwStart(LzwStream* s, uint8_t* dest, uint16_t count, void* dictionary);

// Decodes from nextIn/availIn. Done once count bytes stand in dest: nextIn
// is then on the first byte behind the block (its last, partly used byte
// counts as used). More input when the input ran out: every whole code was
// taken and nextIn/availIn hold the at most two bytes of a code that is
// not complete; call again with those bytes and the ones that follow them.
// Malformed otherwise (also for a count out of range). Nothing is written
// outside dest[0..count-1] and the dictionary. A block left unfinished
// needs no ending: the stream holds nothing.
LzwResult DecodeBlock(LzwStream* s);

// Decodes the block of count bytes that starts at in (length bytes
// available) in one call, with dictionary as LzwStart's. Done with *used
// the block's length; malformed when it is malformed or cut short by
// length.
LzwResult DecodeBlockAt(const uint8_t* in, uint32_t length, uint8_t* dest, uint16_t count, void* dictionary,
                        uint32_t* used);

// The count of the next chunk of a file with remaining (more than 0) bytes
// still to come: a whole chunk, or the rest.
inline uint16_t LzwNextChunk(int32_t remaining) {
  return static_cast<uint16_t>(remaining < kLzwChunkSize ? remaining : int32_t{kLzwChunkSize});
}

// Takes each decoded chunk of a file in turn (count bytes at chunk).
typedef void (*LzwChunkSink)(void* context, const uint8_t* chunk, uint16_t count);

// Decodes the compressed data of a whole file of size bytes, one block per
// chunk, from in (length bytes available), handing each chunk to sink
// through chunk (kLzwChunkSize bytes of the caller's), with dictionary as
// LzwStart's. Done with *used the bytes of all its blocks; otherwise the
// result of the block that failed, with *used on its first byte.
inline LzwResult DecodeFileAt(const uint8_t* in, uint32_t length, int32_t size, uint8_t* chunk, void* dictionary,
                              LzwChunkSink sink, void* context, uint32_t* used) {
  *used = 0;
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t count = LzwNextChunk(remaining);
    uint32_t block = 0;
    LzwResult result = DecodeBlockAt(in + *used, length - *used, chunk, count, dictionary, &block);
    if (result != LzwResult::kDone) return result;
    sink(context, chunk, count);
    remaining -= count;
    *used += block;
  }
  return LzwResult::kDone;
}

#endif
