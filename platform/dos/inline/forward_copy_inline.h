// CopyForward and CopyRepeating for the 16-bit DOS build (contracts in
// platform/forward_copy.h). DS = ES and the direction flag is clear
// (start-up code); pointers hold their offset in the low 16 bits, and a
// string instruction of 16-bit code walks SI, DI and CX, so the high
// halves stay as they are.
#ifndef VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H
#define VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H

#include <stdint.h>

// One rep movsb, which moves byte after byte and so repeats the bytes it
// has just written where the source runs into the destination.
inline uint8_t* CopyForward(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t*) {
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return to;
}

// In words: the routine dos_copy_repeating (platform/dos/forward_copy.cpp)
// moves the first byte with movsb, then the other d = to - from bytes
// with rep movsw and the odd byte with movsb. The word at from + i holds
// bytes i and i + 1 of the source; where they lie in the destination, at
// i - d and i + 1 - d of it, both are written already when d is 2 or
// more, so every word takes the bytes the byte-by-byte copy would. At
// d = 1 there is no word: the first byte, then the odd byte, which is the
// one just written. One routine rather than the instructions in place: the
// decoder holds a copy of its loop for each code width.
inline bool CopyRepeating(uint8_t** to, const uint8_t* from, const uint8_t* limit) {
  uint8_t* at = *to;
  bool beyond;
  asm volatile("callw dos_copy_repeating"
               : "+D"(at), "+S"(from), "+d"(limit), "=@ccc"(beyond)
               :
               : "ecx", "memory");
  *to = at;
  return !beyond;
}

#endif
