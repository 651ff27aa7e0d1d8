// CopyForward and CopyRepeating for the host (contracts in
// platform/forward_copy.h).
#ifndef VEXA_PLATFORM_HOST_INLINE_FORWARD_COPY_INLINE_H
#define VEXA_PLATFORM_HOST_INLINE_FORWARD_COPY_INLINE_H

#include <stddef.h>
#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace forward_copy {

enum { kStep = 32 };

struct Sixteen {
  uint32_t w[4];
};

}  // namespace forward_copy

// 32 bytes a step while the room before limit allows it and the source
// ends before to, else byte by byte. Each step loads before it stores, and
// a source wholly before to is never overwritten, so the bytes that matter
// are read before anything could overwrite them.
inline uint8_t* CopyForward(uint8_t* to, const uint8_t* from, uint16_t n, const uint8_t* limit) {
  uint8_t* end = to + n;
  if (limit - to >= n + (forward_copy::kStep - 1) && to - from >= n) {
    do {
      forward_copy::Sixteen a, b;
      __builtin_memcpy(&a, from, 16);
      __builtin_memcpy(&b, from + 16, 16);
      __builtin_memcpy(to, &a, 16);
      __builtin_memcpy(to + 16, &b, 16);
      to += forward_copy::kStep;
      from += forward_copy::kStep;
    } while (to < end);
  } else {
    for (uint16_t i = 0; i < n; ++i) to[i] = from[i];
  }
  return end;
}

// A decoder's string that refers to itself is the string before it and
// that string's first byte, so the string before it was stored just now.
// It is copied in 16-byte pieces laid out from its start, as that string
// was, so that every load takes the bytes of exactly one earlier store (a
// load that straddles two waits until both reach the cache), and the piece
// holding the last byte is loaded before anything is stored and gets that
// byte put in in place. A short one, or one near limit, byte by byte.
inline bool CopyRepeating(uint8_t** at, const uint8_t* from, const uint8_t* limit) {
  uint8_t* const to = *at;
  const size_t apart = static_cast<size_t>(to - from), n = apart + 1u;
  if (n > static_cast<size_t>(limit - to)) return false;
  *at = to + n;
#if defined(__SSE2__)
  if (static_cast<size_t>(limit - to) >= n + 15u) {
    alignas(16) static const uint8_t kOneByte[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    size_t last = apart / 16 * 16;
    // The byte in every lane, from a register (through memory the
    // compiler's way, a one-byte store under a wider load waits too).
    __m128i first = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(from[0] * 0x01010101u)), 0);
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last));
    __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOneByte + 16 - (apart - last)));
    tail = _mm_or_si128(_mm_andnot_si128(mask, tail), _mm_and_si128(mask, first));
    for (size_t i = 0; i < last; i += 16) {
      forward_copy::Sixteen w;
      __builtin_memcpy(&w, from + i, 16);
      __builtin_memcpy(to + i, &w, 16);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last), tail);
    return true;
  }
#endif
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
  return true;
}

#endif
