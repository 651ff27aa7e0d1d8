// The LZW decoder of compressed payload files and the compressed copy.
//
// Every dictionary entry from 256 up is the string of one code of the block
// followed by the first byte of the next code's string, and so it stands,
// whole, in the output already: from where that code's string begins, one
// byte longer. An entry is therefore kept as that place and its length, and
// a code's string is copied from there straight into its place in dest, a
// word at a time, rather than walked byte by byte along a chain of prefix
// codes. Entries 0 to 255 are the single bytes and are never stored.
#include "payload/lzw_decoder.h"

#include "payload/copy_buffer.h"
#include "payload/payload.h"
#include "platform/dos_services.h"

namespace {

// The input window: window byte j holds the own file's byte at block start +
// bytes shifted out + j, for j below the count the reads delivered.
uint8_t window[kLzwWindowSize];
// Whether the block being decoded has refilled the window (and summed its
// first kRefillAt bytes).
bool refilled;

enum {
  kFirstFreeCode = 256,
  kFirstWidth = 9,
  kMaxCodeLimit = 4096,
  kRefillAt = 16384,
  kCarriedBytes = kLzwWindowSize - kRefillAt,  // the two bytes kept by a refill
  kStep = 32,  // bytes moved by one step of a string copy
};

// The dictionary block holds 4,096 entries of three 16-bit words. This
// decoder keeps two of them, packed into one 32-bit word per entry: where
// the string stands in dest (low half) and its length (high half). The
// third word is left unused; the block keeps the size that the memory
// budget of the DOS build counts on.
inline uint32_t Entry(uint16_t start, uint16_t length) {
  return static_cast<uint32_t>(start) | (static_cast<uint32_t>(length) << 16);
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}

// Sixteen bytes moved as one.
struct Sixteen {
  uint32_t w[4];
};

// Copies n bytes from to in steps of kStep bytes, so it may write up to
// kStep - 1 bytes behind to + n. from + n must not lie behind to: each step
// loads before it stores, so the bytes that matter are always read before
// they could be overwritten.
inline void CopySteps(uint8_t* to, const uint8_t* from, uint16_t n) {
  uint8_t* end = to + n;
  do {
    Sixteen a, b;
    __builtin_memcpy(&a, from, 16);
    __builtin_memcpy(&b, from + 16, 16);
    __builtin_memcpy(to, &a, 16);
    __builtin_memcpy(to + 16, &b, 16);
    to += kStep;
    from += kStep;
  } while (to < end);
}

// The same copy, byte by byte, for the end of dest where steps would run
// past it.
inline void CopyBytes(uint8_t* to, const uint8_t* from, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) to[i] = from[i];
}

// The window after a refill: the two carried bytes and what the read
// delivered behind them, or what is left of a window the file ended in.
uint16_t Refill(int16_t ownFile, uint16_t valid) {
  SumPayload(window, kRefillAt);
  refilled = true;
  window[0] = window[kRefillAt];
  window[1] = window[kRefillAt + 1];
  int16_t got = Read(ownFile, window + kCarriedBytes, kRefillAt);
  if (valid < kLzwWindowSize) return valid > kRefillAt ? static_cast<uint16_t>(valid - kRefillAt) : 0;
  return static_cast<uint16_t>(kCarriedBytes + (got > 0 ? got : 0));
}

// Where a code may be read with one 32-bit load: below the refill point
// and with four delivered bytes at its index.
inline uint16_t FastEnd(uint16_t valid) {
  uint16_t end = valid >= 3 ? static_cast<uint16_t>(valid - 3) : 0;
  return end < kRefillAt ? end : static_cast<uint16_t>(kRefillAt);
}

// Decodes the codes of one block into dest; the decoder state lives here.
// Returns the count produced, or -1 for a malformed block. *consumed
// receives the input bytes taken, the last partly used byte included.
int16_t DecodeCodes(int16_t ownFile, uint32_t* entries, uint8_t* dest, uint16_t count,
                    uint16_t valid, int32_t* consumed) {
  uint16_t nextFree = kFirstFreeCode;
  uint16_t width = kFirstWidth;
  uint16_t limit = 1u << kFirstWidth;
  uint32_t mask = limit - 1u;
  // The previous code's string in dest; null when there is none.
  uint8_t* previous = nullptr;
  uint16_t previousLength = 0;
  uint8_t* out = dest;
  uint8_t* const end = dest + count;
  uint16_t index = 0, bit = 0;
  uint16_t fastEnd = FastEnd(valid);
  int32_t shifted = 0;
  while (out < end) {
    // 1.-2. The next code-width bits; every byte they touch must have been
    // read. The refill comes at most once per block, since a block is at
    // most 22,912 bytes.
    uint32_t bits;
    if (index < fastEnd) {
      bits = Load32(window + index);
    } else if (index >= kRefillAt) {
      valid = Refill(ownFile, valid);
      fastEnd = FastEnd(valid);
      shifted += kRefillAt;
      index = static_cast<uint16_t>(index - kRefillAt);
      continue;
    } else {
      if (index + ((bit + width - 1u) >> 3) >= valid) return -1;
      bits = window[index] | (static_cast<uint32_t>(window[index + 1]) << 8) |
             (static_cast<uint32_t>(window[index + 2]) << 16);
    }
    uint16_t code = static_cast<uint16_t>((bits >> bit) & mask);
    bit = static_cast<uint16_t>(bit + width);
    index = static_cast<uint16_t>(index + (bit >> 3));
    bit &= 7;
    // 3.-4. The string, into its place: a single byte, an entry's string, or
    // (the code equal to the next free code) the previous string and its
    // first byte once more. Nothing may reach past count.
    uint16_t length;
    if (code < kFirstFreeCode) {
      length = 1;
      *out = static_cast<uint8_t>(code);
    } else if (code < nextFree) {
      uint32_t e = entries[code];
      length = static_cast<uint16_t>(e >> 16);
      const uint8_t* from = dest + (e & 0xFFFFu);
      if (length + (kStep - 1) <= end - out) {
        CopySteps(out, from, length);
      } else {
        if (length > end - out) return -1;
        CopyBytes(out, from, length);
      }
    } else {
      // Below the first free code when there is no previous code.
      if (code != nextFree || !previous) return -1;
      length = static_cast<uint16_t>(previousLength + 1);
      if (length + (kStep - 1) <= end - out) {
        CopySteps(out, previous, previousLength);
      } else {
        if (length > end - out) return -1;
        CopyBytes(out, previous, previousLength);
      }
      out[previousLength] = *previous;
    }
    // 5. The new entry: the previous string and the first byte just
    // written, where the previous string begins. Then the early width
    // growth and the fresh start, which drops the code just decoded.
    bool keep = true;
    if (previous) {
      entries[nextFree] = Entry(static_cast<uint16_t>(previous - dest), static_cast<uint16_t>(previousLength + 1));
      if (++nextFree == limit - 1) {
        ++width;
        limit = static_cast<uint16_t>(limit << 1);
        if (limit > kMaxCodeLimit) {
          nextFree = kFirstFreeCode;
          width = kFirstWidth;
          limit = 1u << kFirstWidth;
          keep = false;
        }
        mask = limit - 1u;
      }
    }
    // 6.
    previous = keep ? out : nullptr;
    previousLength = length;
    out += length;
  }
  *consumed = shifted + index + (bit != 0 ? 1 : 0);
  return static_cast<int16_t>(out - dest);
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
  // 3. The window, as far as the own file reaches; 4.-5. the codes.
  int16_t got = Read(ownFile, window, kLzwWindowSize);
  refilled = false;
  int32_t consumed = 0;
  int16_t produced = DecodeCodes(ownFile, static_cast<uint32_t*>(block), dest, count,
                                 static_cast<uint16_t>(got > 0 ? got : 0), &consumed);
  // 6. Free; 7. leave the own file behind the block, or at its start when
  // the block could not be decoded.
  Free(block);
  Seek(ownFile, produced < 0 ? start : start + consumed, kSeekStart);
  if (produced >= 0) SumPayload(window, static_cast<uint16_t>(refilled ? consumed - kRefillAt : consumed));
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
