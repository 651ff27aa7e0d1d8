// The LZW decoder of compressed payload files.
//
// Every dictionary entry from 256 up is the string of one code of the block
// followed by the first byte of the next code's string, and so it stands,
// whole, in the output already: from where that code's string begins to
// where the next one's begins, that byte included. The decoder therefore
// keeps for every code only where its string begins, and copies an entry's
// string from there straight into its place in dest with the platform's
// forward copy, rather than walking a chain of prefix codes byte by byte.
// Entries 0 to 255 are the single bytes and are never stored.
#include "payload/lzw_decoder.h"

#include "platform/forward_copy.h"

namespace {

enum {
  kFirstFreeCode = 256,
  kFirstWidth = 9,
  kMaxCodeLimit = 4096,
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

// Where a code may be read with one 32-bit load: four bytes of input at
// its index.
inline uint16_t FastEnd(uint16_t avail) { return avail >= 3 ? static_cast<uint16_t>(avail - 3) : 0; }

// The output side of the decoder: the marks and where the strings go.
//
// Each code marks where its string begins before the string is written,
// which completes the entry of the next free code: the previous string and
// this string's first byte. A code equal to the next free code is that
// entry, whose string overlaps its own place by its last byte: the
// previous string, which ends at out, and its first byte once more. With
// no previous code (at the block start and after a fresh start) the next
// free code is kNoPrevious, a mark that completes no entry.
struct Strings {
  uint16_t* marks;
  uint8_t* dest;
  uint8_t* out;
  uint8_t* end;
  uint32_t nextFree;
};

// Writes the string of code, below the next free code or at it, at out by
// the forward copy, which repeats the bytes it has just written where the
// string runs into its own place. false when it would run past end.
__attribute__((always_inline)) inline bool CopyEntry(Strings& s, uint32_t code) {
  const uint16_t* mark = s.marks + code;
  uint16_t from = mark[-1];
  uint16_t length = static_cast<uint16_t>(mark[0] - from + 1u);
  if (length > s.end - s.out) return false;
  s.out = CopyForward(s.out, s.dest + from, length, s.end);
  return true;
}

// Marks code's string and writes it at out. false when the code is
// malformed: above the next free code, at it with no previous code, or a
// string running past end. With Repeating (the width loops) a code at the
// next free code goes by the repeating copy; without it (near the input's
// end, a code or two per input) by the forward copy as well: the repeating
// copy stands once in each width loop and nowhere else.
template <bool Repeating>
__attribute__((always_inline)) inline bool Put(Strings& s, uint32_t code) {
  s.marks[s.nextFree] = static_cast<uint16_t>(s.out - s.dest);
  if (code < kFirstFreeCode) {
    *s.out++ = static_cast<uint8_t>(code);
  } else if (code < s.nextFree) {
    if (!CopyEntry(s, code)) return false;
  } else {
    // The entry this code completes: the previous string, which ends at
    // out, and its own first byte.
    if (code > s.nextFree) return false;
    if (Repeating ? !CopyRepeating(&s.out, s.dest + s.marks[code - 1u], s.end) : !CopyEntry(s, code)) return false;
  }
  ++s.nextFree;
  return true;
}

// Codes of Width bits read with one 32-bit load each, until the next free
// code reaches stop or out reaches end; every code must start below the
// fast end of the input. The width as a constant saves the loop a register
// and two memory operands. false for a malformed code.
template <uint32_t Width>
bool Run(Strings& s, const uint8_t* in, uint32_t* bitPos, uint32_t stop) {
  uint32_t pos = *bitPos;
  while (s.nextFree != stop && s.out < s.end) {
    uint32_t code = (Load32(in + (pos >> 3)) >> (pos & 7u)) & ((1u << Width) - 1u);
    pos += Width;
    if (!Put<true>(s, code)) return false;
  }
  *bitPos = pos;
  return true;
}

// The codes of the block, from the state in stream on; the decoder's state
// lives in locals here and goes back into the stream when the input runs
// out or the block ends. The stream's pointer waits in memory meanwhile
// (kept is volatile), which leaves its register to the loops' own values:
// on the 16-bit build the marks then stay in one (measured).
LzwResult DecodeCodes(LzwStream* stream) {
  LzwStream* volatile kept = stream;
  LzwStream* st = stream;
  uint8_t* const dest = st->dest;
  Strings s = {static_cast<uint16_t*>(st->dictionary), dest, dest + st->produced, dest + st->count, st->nextFree};
  const uint8_t* const in = st->nextIn;
  const uint16_t avail = st->availIn;
  // Codes that start below fastBits are read with one load.
  const uint32_t fastBits = uint32_t{FastEnd(avail)} * 8u;
  uint32_t width = st->width;
  // All ones in the low width bits; the width grows when nextFree reaches it.
  uint32_t mask = (1u << width) - 1u;
  // Bits of the input taken; the next code starts at byte bitPos / 8.
  uint32_t bitPos = st->bit;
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
    if (bitPos < fastBits) {
      // The codes that start below the fast end, up to the width's last.
      uint32_t codes = (fastBits - bitPos + width - 1u) / width;
      uint32_t stop = mask - s.nextFree < codes ? mask : s.nextFree + codes;
      bool sound = width == 9    ? Run<9>(s, in, &bitPos, stop)
                   : width == 10 ? Run<10>(s, in, &bitPos, stop)
                   : width == 11 ? Run<11>(s, in, &bitPos, stop)
                                 : Run<12>(s, in, &bitPos, stop);
      if (!sound) return LzwResult::kMalformed;
      continue;
    }
    // Near the end of the input: every byte the code touches must be at
    // hand, else the input so far is used up but for this code's bytes.
    uint16_t index = static_cast<uint16_t>(bitPos >> 3);
    uint32_t bit = bitPos & 7u;
    uint16_t last = static_cast<uint16_t>(index + ((bit + width - 1u) >> 3));
    if (last >= avail) {
      st = kept;
      st->nextIn = in + index;
      st->availIn = static_cast<uint16_t>(avail - index);
      st->produced = static_cast<uint16_t>(s.out - dest);
      st->nextFree = static_cast<uint16_t>(s.nextFree);
      st->width = static_cast<uint16_t>(width);
      st->bit = static_cast<uint16_t>(bit);
      return LzwResult::kMoreInput;
    }
    uint32_t bits = in[index] | (static_cast<uint32_t>(in[index + 1]) << 8);
    if (last > index + 1u) bits |= static_cast<uint32_t>(in[index + 2]) << 16;
    bitPos += width;
    if (!Put<false>(s, (bits >> bit) & mask)) return LzwResult::kMalformed;
  }
  uint16_t used = static_cast<uint16_t>((bitPos + 7u) >> 3);
  st = kept;
  st->nextIn = in + used;
  st->availIn = static_cast<uint16_t>(avail - used);
  st->produced = st->count;
  return LzwResult::kDone;
}

}  // namespace

void LzwStart(LzwStream* s, uint8_t* dest, uint16_t count, void* dictionary) {
  s->produced = 0;
  s->dest = dest;
  s->count = count;
  s->dictionary = dictionary;
  s->nextFree = kNoPrevious;
  s->width = kFirstWidth;
  s->bit = 0;
}

LzwResult DecodeBlock(LzwStream* s) {
  if (s->count == 0 || s->count > kLzwChunkSize) return LzwResult::kMalformed;
  return DecodeCodes(s);
}

LzwResult DecodeBlockAt(const uint8_t* in, uint32_t length, uint8_t* dest, uint16_t count, void* dictionary,
                        uint32_t* used) {
  LzwStream s;
  LzwStart(&s, dest, count, dictionary);
  s.nextIn = in;
  s.availIn = static_cast<uint16_t>(length < 0xFFFFu ? length : 0xFFFFu);
  LzwResult result = DecodeBlock(&s);
  if (result == LzwResult::kMoreInput) return LzwResult::kMalformed;
  if (result == LzwResult::kDone) *used = static_cast<uint32_t>(s.nextIn - in);
  return result;
}
