// CopyForward and CopyRepeating for the 16-bit DOS build (contracts in
// platform/forward_copy.h). DS = ES and the direction flag is clear
// (start-up code); pointers hold their offset in the low 16 bits, and a
// string instruction of 16-bit code walks SI, DI and CX, so the high halves
// stay as they are.
#ifndef VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H
#define VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H

#include <stdint.h>

// One rep movsb, which moves byte after byte.
inline uint8_t* CopyForward(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t*) {
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return to;
}

// rep movsw and the odd byte: from three bytes on the source lies two or
// more behind, so each word it reads stands already written, and the
// string repeats as it does byte by byte, in half the steps (DOSBox counts
// each step of a rep as one instruction).
inline uint8_t* CopyRepeating(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t* limit) {
  if (n < 3) return CopyForward(to, from, n, limit);
  asm volatile("shr $1, %%cx\n\trep movsw\n\tadc %%cx, %%cx\n\trep movsb"
               : "+D"(to), "+S"(from), "+c"(n)
               :
               : "memory", "cc");
  return to;
}

#endif
