// CopyForward and CopyRepeating for the 16-bit DOS build (contracts in
// platform/forward_copy.h): one rep movsb, which moves byte after byte and
// so repeats a string that ends on its own first byte. (Words for that
// string, rep movsw and the odd byte, took more of the stub's room than
// it has left: a call or a test at each of the decode loop's widths.) DS =
// ES and the direction flag is clear (start-up code); pointers hold their
// offset in the low 16 bits, and a string instruction of 16-bit code walks
// SI, DI and CX, so the high halves stay as they are.
#ifndef VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H
#define VEXA_PLATFORM_DOS_INLINE_FORWARD_COPY_INLINE_H

#include <stdint.h>

inline uint8_t* CopyForward(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t*) {
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return to;
}

inline uint8_t* CopyRepeating(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t* limit) {
  return CopyForward(to, from, n, limit);
}

#endif
