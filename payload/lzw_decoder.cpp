// The LZW decoder of compressed payload files.
//
// Every dictionary entry from 256 up is the string of one code of the block
// followed by the first byte of the next code's string, and so it stands,
// whole, in the output already: from where that code's string begins, one
// byte longer. An entry is therefore kept as that place and its length, and
// a code's string is copied from there straight into its place in dest, a
// word at a time, rather than walked byte by byte along a chain of prefix
// codes. Entries 0 to 255 are the single bytes and are never stored.
#include "payload/lzw_decoder.h"

#include "platform/dos_services.h"

namespace {

enum {
  kFirstFreeCode = 256,
  kFirstWidth = 9,
  kMaxCodeLimit = 4096,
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

// Where a code may be read with one 32-bit load: four bytes of input at
// its index.
inline uint16_t FastEnd(uint16_t avail) { return avail >= 3 ? static_cast<uint16_t>(avail - 3) : 0; }

// The codes of the block, from the state in s on; the decoder's state lives
// in locals here and goes back into s when the input runs out.
int16_t DecodeCodes(LzwStream* s) {
  uint32_t* const entries = static_cast<uint32_t*>(s->dictionary);
  uint8_t* const dest = s->dest;
  uint8_t* const end = dest + s->count;
  const uint8_t* const in = s->nextIn;
  const uint16_t avail = s->availIn;
  const uint16_t fastEnd = FastEnd(avail);
  uint16_t nextFree = s->nextFree;
  uint16_t width = s->width;
  uint16_t limit = static_cast<uint16_t>(1u << width);
  uint32_t mask = limit - 1u;
  // The previous code's string in dest; null when there is none.
  uint8_t* previous = s->previousLength ? dest + s->previous : nullptr;
  uint16_t previousLength = s->previousLength;
  uint8_t* out = dest + s->produced;
  uint16_t index = 0, bit = s->bit;
  while (out < end) {
    // The next code-width bits; every byte they touch must be at hand.
    uint32_t bits;
    if (index < fastEnd) {
      bits = Load32(in + index);
    } else {
      uint16_t last = static_cast<uint16_t>(index + ((bit + width - 1u) >> 3));
      if (last >= avail) {
        s->nextIn = in + index;
        s->availIn = static_cast<uint16_t>(avail - index);
        s->produced = static_cast<uint16_t>(out - dest);
        s->nextFree = nextFree;
        s->width = width;
        s->bit = bit;
        s->previous = static_cast<uint16_t>(previous ? previous - dest : 0);
        s->previousLength = previous ? previousLength : 0;
        return kLzwMoreInput;
      }
      bits = in[index] | (static_cast<uint32_t>(in[index + 1]) << 8);
      if (last > index + 1u) bits |= static_cast<uint32_t>(in[index + 2]) << 16;
    }
    uint16_t code = static_cast<uint16_t>((bits >> bit) & mask);
    bit = static_cast<uint16_t>(bit + width);
    index = static_cast<uint16_t>(index + (bit >> 3));
    bit &= 7;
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
      const uint8_t* from = dest + (e & 0xFFFFu);
      if (length + (kStep - 1) <= end - out) {
        CopySteps(out, from, length);
      } else {
        if (length > end - out) return kLzwMalformed;
        CopyBytes(out, from, length);
      }
    } else {
      // Below the first free code when there is no previous code.
      if (code != nextFree || !previous) return kLzwMalformed;
      length = static_cast<uint16_t>(previousLength + 1);
      if (length + (kStep - 1) <= end - out) {
        CopySteps(out, previous, previousLength);
      } else {
        if (length > end - out) return kLzwMalformed;
        CopyBytes(out, previous, previousLength);
      }
      out[previousLength] = *previous;
    }
    // The new entry: the previous string and the first byte just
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
    previous = keep ? out : nullptr;
    previousLength = length;
    out += length;
  }
  uint16_t used = static_cast<uint16_t>(index + (bit != 0 ? 1 : 0));
  s->nextIn = in + used;
  s->availIn = static_cast<uint16_t>(avail - used);
  s->produced = s->count;
  return kLzwDone;
}

}  // namespace

void LzwStart(LzwStream* s, uint8_t* dest, uint16_t count) {
  s->produced = 0;
  s->dest = dest;
  s->count = count;
  s->dictionary = nullptr;
  s->nextFree = kFirstFreeCode;
  s->width = kFirstWidth;
  s->bit = 0;
  s->previous = 0;
  s->previousLength = 0;
}

int16_t DecodeBlock(LzwStream* s) {
  if (s->count == 0 || s->count > kLzwChunkSize) return kLzwMalformed;
  if (!s->dictionary) {
    s->dictionary = Allocate(kLzwDictionaryBytes);
    if (!s->dictionary) return kLzwNoMemory;
  }
  int16_t result = DecodeCodes(s);
  if (result != kLzwMoreInput) LzwAbandon(s);
  return result;
}

void LzwAbandon(LzwStream* s) {
  if (s->dictionary) Free(s->dictionary);
  s->dictionary = nullptr;
}

int16_t DecodeBlockAt(const uint8_t* in, uint32_t length, uint8_t* dest, uint16_t count, uint32_t* used) {
  LzwStream s;
  LzwStart(&s, dest, count);
  s.nextIn = in;
  s.availIn = static_cast<uint16_t>(length < 0xFFFFu ? length : 0xFFFFu);
  int16_t result = DecodeBlock(&s);
  if (result == kLzwMoreInput) {
    LzwAbandon(&s);
    return kLzwMalformed;
  }
  if (result == kLzwDone) *used = static_cast<uint32_t>(s.nextIn - in);
  return result;
}
