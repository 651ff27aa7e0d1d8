// The LZW decoder of compressed payload files and the compressed copy.
//
// Every dictionary entry from 256 up is the string of one code of the block
// followed by the first byte of the next code's string, and so it stands,
// whole, in the output already: from where that code's string begins, one
// byte longer. An entry is therefore kept as that place and its length, and
// a code's string is copied from there straight into its place in dest
// with the platform's forward copy, rather than walked byte by byte along a
// chain of prefix codes. Entries 0 to 255 are the single bytes and are never
// stored.
#include "payload/lzw_decoder.h"

#include "payload/copy_buffer.h"
#include "payload/payload.h"
#include "platform/dos_services.h"
#include "platform/forward_copy.h"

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
  kNoPrevious = kFirstFreeCode - 1,  // the next free code while there is no previous code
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

// The window after a refill: the two carried bytes and what the read
// delivered behind them, or what is left of a window the file ended in.
uint16_t Refill(int16_t ownFile, uint16_t valid) {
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
//
// With no previous code (at the block start and after a fresh start) the
// next free code is kNoPrevious and previous is out: the entry made then is
// a string of one byte in slot kNoPrevious, which no code ever reads, so
// every code makes an entry without a test for a previous code.
int16_t DecodeCodes(int16_t ownFile, uint32_t* entries, uint8_t* dest, uint16_t count,
                    uint16_t valid, int32_t* consumed) {
  uint16_t nextFree = kNoPrevious;
  uint16_t width = kFirstWidth;
  // All ones in the low width bits; the width grows when nextFree reaches it.
  uint16_t mask = (1u << kFirstWidth) - 1u;
  uint8_t* out = dest;
  // Where the previous code's string begins in dest; it ends at out.
  uint8_t* previous = out;
  uint8_t* const end = dest + count;
  // Bits taken from the window; index = bitPos / 8.
  uint32_t bitPos = 0;
  uint16_t fastEnd = FastEnd(valid);
  int32_t shifted = 0;
  while (out < end) {
    // The next code-width bits; every byte they touch must have been read.
    // The refill comes at most once per block, since a block is at most
    // 22,912 bytes.
    uint16_t index = static_cast<uint16_t>(bitPos >> 3);
    uint32_t bits;
    if (index < fastEnd) {
      bits = Load32(window + index);
    } else if (index >= kRefillAt) {
      valid = Refill(ownFile, valid);
      fastEnd = FastEnd(valid);
      shifted += kRefillAt;
      bitPos -= uint32_t{kRefillAt} * 8;
      continue;
    } else {
      if (index + (((bitPos & 7u) + width - 1u) >> 3) >= valid) return -1;
      bits = window[index] | (static_cast<uint32_t>(window[index + 1]) << 8) |
             (static_cast<uint32_t>(window[index + 2]) << 16);
    }
    uint16_t code = static_cast<uint16_t>((bits >> (bitPos & 7u)) & mask);
    bitPos += width;
    // The string, into its place: a single byte, an entry's string, or
    // (the code equal to the next free code) the previous string and its
    // first byte once more. Nothing may reach past count.
    uint16_t length;
    if (code < kFirstFreeCode) {
      length = 1;
      *out = static_cast<uint8_t>(code);
    } else if (code < nextFree) {
      uint32_t e = entries[code];
      length = static_cast<uint16_t>(e >> 16);
      if (length > end - out) return -1;
      CopyForward(out, dest + (e & 0xFFFFu), length, end);
    } else {
      // Below the first free code when there is no previous code.
      if (code != nextFree) return -1;
      uint16_t previousLength = static_cast<uint16_t>(out - previous);
      length = static_cast<uint16_t>(previousLength + 1);
      if (length > end - out) return -1;
      CopyForward(out, previous, previousLength, end);
      out[previousLength] = *previous;
    }
    // The new entry: the previous string and the first byte just written,
    // where the previous string begins. Then the early width growth and the
    // fresh start, which drops the code just decoded.
    entries[nextFree] = Entry(static_cast<uint16_t>(previous - dest), static_cast<uint16_t>(out - previous + 1));
    previous = out;
    out += length;
    if (++nextFree == mask) {
      ++width;
      mask = static_cast<uint16_t>(mask * 2u + 1u);
      if (mask >= kMaxCodeLimit) {
        nextFree = kNoPrevious;
        width = kFirstWidth;
        mask = (1u << kFirstWidth) - 1u;
        previous = out;
      }
    }
  }
  *consumed = shifted + static_cast<int32_t>((bitPos + 7u) >> 3);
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
  int32_t consumed = 0;
  int16_t produced = DecodeCodes(ownFile, static_cast<uint32_t*>(block), dest, count,
                                 static_cast<uint16_t>(got > 0 ? got : 0), &consumed);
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
