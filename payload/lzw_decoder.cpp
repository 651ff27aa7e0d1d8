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
// decoder keeps one word per code of a dictionary cycle, the marks: the k-th
// code of the cycle (from 0) puts in marks[kNoPrevious + k] where its string
// begins in dest. Entry e, made by the code after the one that marked e - 1,
// is then the bytes from marks[e - 1] to marks[e], both included. The rest
// of the block is left unused; it keeps the size that the memory budget of
// the DOS build counts on.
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

// The output side of the decoder: the marks and where the strings go.
//
// Each code marks where its string begins before the string is written,
// which completes the entry of the next free code: the previous string and
// this string's first byte. A code equal to the next free code is that
// entry, whose string overlaps its own place by its last byte; the forward
// copy repeats the byte it has just written. With no previous code (at the
// block start and after a fresh start) the next free code is kNoPrevious,
// a mark that completes no entry.
struct Strings {
  uint16_t* marks;
  uint8_t* dest;
  uint8_t* out;
  uint8_t* end;
  uint32_t nextFree;
};

// Marks code's string and writes it at out. false when the code is
// malformed: above the next free code, at it with no previous code, or a
// string running past end.
__attribute__((always_inline)) inline bool Put(Strings& s, uint32_t code) {
  s.marks[s.nextFree] = static_cast<uint16_t>(s.out - s.dest);
  if (code < kFirstFreeCode) {
    *s.out++ = static_cast<uint8_t>(code);
  } else {
    if (code > s.nextFree) return false;
    uint16_t from = s.marks[code - 1u];
    uint16_t length = static_cast<uint16_t>(s.marks[code] - from + 1u);
    if (length > s.end - s.out) return false;
    s.out = CopyForward(s.out, s.dest + from, length, s.end);
  }
  ++s.nextFree;
  return true;
}

// Codes of Width bits read with one 32-bit load each, until the next free
// code reaches stop or out reaches end; every code must start below the
// window's fast end. The width as a constant saves the loop a register and
// two memory operands. false for a malformed code.
template <uint32_t Width>
bool Run(Strings& s, uint32_t* bitPos, uint32_t stop) {
  uint32_t pos = *bitPos;
  while (s.nextFree != stop && s.out < s.end) {
    uint32_t code = (Load32(window + (pos >> 3)) >> (pos & 7u)) & ((1u << Width) - 1u);
    pos += Width;
    if (!Put(s, code)) return false;
  }
  *bitPos = pos;
  return true;
}

// Decodes the codes of one block into dest; the decoder state lives here.
// Returns the count produced, or -1 for a malformed block. *consumed
// receives the input bytes taken, the last partly used byte included.
int16_t DecodeCodes(int16_t ownFile, uint16_t* marks, uint8_t* dest, uint16_t count,
                    uint16_t valid, int32_t* consumed) {
  Strings s = {marks, dest, dest, dest + count, kNoPrevious};
  uint32_t width = kFirstWidth;
  // All ones in the low width bits; the width grows when nextFree reaches it.
  uint32_t mask = (1u << kFirstWidth) - 1u;
  // Bits taken from the window; index = bitPos / 8.
  uint32_t bitPos = 0;
  uint16_t fastEnd = FastEnd(valid);
  int32_t shifted = 0;
  while (s.out < s.end) {
    // The early width growth, and the fresh start, which drops the code
    // just decoded.
    if (s.nextFree == mask) {
      ++width;
      mask = mask * 2u + 1u;
      if (mask >= kMaxCodeLimit) {
        s.nextFree = kNoPrevious;
        width = kFirstWidth;
        mask = (1u << kFirstWidth) - 1u;
      }
    }
    // The next code-width bits; every byte they touch must have been read.
    // The refill comes at most once per block, since a block is at most
    // 22,912 bytes.
    uint16_t index = static_cast<uint16_t>(bitPos >> 3);
    if (index < fastEnd) {
      // The codes that start below the fast end, up to the width's last.
      uint32_t codes = (uint32_t{fastEnd} * 8u - bitPos + width - 1u) / width;
      uint32_t stop = mask - s.nextFree < codes ? mask : s.nextFree + codes;
      bool sound = width == 9    ? Run<9>(s, &bitPos, stop)
                   : width == 10 ? Run<10>(s, &bitPos, stop)
                   : width == 11 ? Run<11>(s, &bitPos, stop)
                                 : Run<12>(s, &bitPos, stop);
      if (!sound) return -1;
      continue;
    }
    if (index >= kRefillAt) {
      valid = Refill(ownFile, valid);
      fastEnd = FastEnd(valid);
      shifted += kRefillAt;
      bitPos -= uint32_t{kRefillAt} * 8;
      continue;
    }
    if (index + (((bitPos & 7u) + width - 1u) >> 3) >= valid) return -1;
    uint32_t bits = window[index] | (static_cast<uint32_t>(window[index + 1]) << 8) |
                    (static_cast<uint32_t>(window[index + 2]) << 16);
    uint32_t code = (bits >> (bitPos & 7u)) & mask;
    bitPos += width;
    if (!Put(s, code)) return -1;
  }
  *consumed = shifted + static_cast<int32_t>((bitPos + 7u) >> 3);
  return static_cast<int16_t>(s.out - dest);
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
  int16_t produced = DecodeCodes(ownFile, static_cast<uint16_t*>(block), dest, count,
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
