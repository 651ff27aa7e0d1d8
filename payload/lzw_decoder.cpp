// The LZW decoder of compressed payload files and the compressed copy.
#include "payload/lzw_decoder.h"

#include "payload/copy_buffer.h"
#include "payload/payload.h"
#include "platform/dos_services.h"

namespace {

// The input window: window byte j holds the own file's byte at block start +
// bytes shifted out + j, for j below the count the reads delivered.
uint8_t window[kLzwWindowSize];

enum {
  kFirstFreeCode = 256,
  kFirstWidth = 9,
  kMaxCodeLimit = 4096,
  kRefillAt = 16384,
  kCarriedBytes = kLzwWindowSize - kRefillAt,  // the two bytes kept by a refill
};

// The dictionary block as three arrays of 4,096 16-bit words: entry e is
// prefix[e], lastByte[e], length[e]. Kept apart so that a step along a
// prefix chain is one load of a 16-bit word.
struct Dictionary {
  int16_t* prefix;     // code of the string without its last byte, -1 for single bytes
  uint16_t* lastByte;  // 0..255
  uint16_t* length;    // bytes in the string
};

Dictionary Carve(void* block) {
  uint16_t* words = static_cast<uint16_t*>(block);
  Dictionary d;
  d.prefix = reinterpret_cast<int16_t*>(words);
  d.lastByte = words + kLzwDictionaryEntries;
  d.length = words + 2 * kLzwDictionaryEntries;
  return d;
}

void FillSingleBytes(const Dictionary& d) {
  for (int16_t c = 0; c < kFirstFreeCode; ++c) {
    d.prefix[c] = -1;
    d.lastByte[c] = static_cast<uint16_t>(c);
    d.length[c] = 1;
  }
}

// Writes the string of code backwards so that its last byte lands on
// end[-1]; returns its first byte. The chain ends at -1 after exactly
// length[code] steps, since every entry is one byte longer than its prefix.
inline uint8_t WriteBackwards(const Dictionary& d, int16_t code, uint8_t* end) {
  int16_t e = code;
  do {
    *--end = static_cast<uint8_t>(d.lastByte[e]);
    e = d.prefix[e];
  } while (e >= 0);
  return *end;
}

// The window after a refill: the two carried bytes and what the read
// delivered behind them, or what is left of a window the file ended in.
uint16_t Refill(int16_t ownFile, uint16_t valid) {
  window[0] = window[kRefillAt];
  window[1] = window[kRefillAt + 1];
  int16_t got = Read(ownFile, window + kCarriedBytes, kRefillAt);
  if (valid < kLzwWindowSize) return valid > kRefillAt ? static_cast<uint16_t>(valid - kRefillAt) : 0;
  return static_cast<uint16_t>(kCarriedBytes + (got > 0 ? got : 0));
}

// Decodes the codes of one block into dest; the decoder state lives here.
// Returns the count produced, or -1 for a malformed block. *consumed
// receives the input bytes taken, the last partly used byte included.
int16_t DecodeCodes(int16_t ownFile, const Dictionary& d, uint8_t* dest, uint16_t count,
                    uint16_t valid, int32_t* consumed) {
  uint16_t nextFree = kFirstFreeCode;
  uint16_t width = kFirstWidth;
  uint16_t limit = 1u << kFirstWidth;
  int16_t previous = -1;
  uint16_t produced = 0;
  uint16_t index = 0, bit = 0;
  int32_t shifted = 0;
  while (produced < count) {
    // 1. Refill: at most once per block, since a block is at most 22,912 bytes.
    if (index >= kRefillAt) {
      valid = Refill(ownFile, valid);
      shifted += kRefillAt;
      index = static_cast<uint16_t>(index - kRefillAt);
    }
    // 2. The next code-width bits; every byte they touch must have been read.
    uint16_t last = static_cast<uint16_t>(index + ((bit + width - 1) >> 3));
    if (last >= valid) return -1;
    uint32_t bits = window[index] | (static_cast<uint32_t>(window[index + 1]) << 8) |
                    (static_cast<uint32_t>(window[index + 2]) << 16);
    uint16_t code = static_cast<uint16_t>((bits >> bit) & ((1u << width) - 1));
    uint16_t s = static_cast<uint16_t>(bit + width);
    index = static_cast<uint16_t>(index + (s >> 3));
    bit = s & 7;
    // 3.-4. The string, written backwards into its place.
    uint16_t room = static_cast<uint16_t>(count - produced);
    uint8_t first;
    if (code < nextFree) {
      // Below 256 when there is no previous code, since nextFree is 256 then.
      uint16_t length = d.length[code];
      if (length > room) return -1;
      produced = static_cast<uint16_t>(produced + length);
      first = WriteBackwards(d, static_cast<int16_t>(code), dest + produced);
    } else {
      // Equal to the next free code: the previous string and its first byte.
      if (code != nextFree || previous < 0) return -1;
      uint16_t length = static_cast<uint16_t>(d.length[previous] + 1);
      if (length > room) return -1;
      produced = static_cast<uint16_t>(produced + length);
      first = WriteBackwards(d, previous, dest + produced - 1);
      dest[produced - 1] = first;
    }
    // 5. The new entry, the early width growth and the fresh start.
    int16_t decoded = static_cast<int16_t>(code);
    if (previous >= 0) {
      d.prefix[nextFree] = previous;
      d.lastByte[nextFree] = first;
      d.length[nextFree] = static_cast<uint16_t>(d.length[previous] + 1);
      ++nextFree;
      if (nextFree == limit - 1) {
        ++width;
        limit = static_cast<uint16_t>(limit << 1);
        if (limit > kMaxCodeLimit) {
          nextFree = kFirstFreeCode;
          width = kFirstWidth;
          limit = 1u << kFirstWidth;
          decoded = -1;
        }
      }
    }
    // 6.
    previous = decoded;
  }
  *consumed = shifted + index + (bit != 0 ? 1 : 0);
  return static_cast<int16_t>(produced);
}

}  // namespace

int16_t DecodeBlock(int16_t ownFile, uint8_t* dest, uint16_t count) {
  if (count == 0 || count > kLzwChunkSize) return -1;
  // 1. The dictionary; 2. the block start.
  void* block = Allocate(kLzwDictionaryBytes);
  if (!block) return -1;
  int32_t start = Tell(ownFile);
  if (start < 0) {
    Free(block);
    return -1;
  }
  // 3. The window, as far as the own file reaches; 4. the single bytes.
  int16_t got = Read(ownFile, window, kLzwWindowSize);
  Dictionary d = Carve(block);
  FillSingleBytes(d);
  // 5. The codes.
  int32_t consumed = 0;
  int16_t produced = DecodeCodes(ownFile, d, dest, count, static_cast<uint16_t>(got > 0 ? got : 0),
                                 &consumed);
  // 6. Free; 7. leave the own file behind the block, or at its start when
  // the block could not be decoded.
  Free(block);
  Seek(ownFile, produced < 0 ? start : start + consumed, kSeekStart);
  return produced;
}

int16_t CopyCompressed(int16_t ownFile, int16_t outFile, int32_t size) {
  // A negative size is damage: there is no count of bytes to take.
  if (size < 0) return kCopyIncomplete;
  int16_t result = outFile < 0 ? kCopyIncomplete : kCopyComplete;
  int32_t remaining = size;
  while (remaining > 0) {
    // 1. The next chunk; 2. a block that cannot be decoded ends the copy.
    uint16_t want = static_cast<uint16_t>(remaining < kLzwChunkSize ? remaining : int32_t{kLzwChunkSize});
    int16_t produced = DecodeBlock(ownFile, gCopyBuffer, want);
    if (produced < 0) return kCopyLost;
    // 3. Write what it produced; 4. on with the rest.
    if (outFile >= 0 && Write(outFile, gCopyBuffer, static_cast<uint16_t>(produced)) != produced)
      result = kCopyIncomplete;
    remaining -= produced;
  }
  return result;
}
