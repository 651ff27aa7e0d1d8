// CopyForward for the host (contract in platform/forward_copy.h): 32 bytes
// a step while the room before limit allows it and the source ends before
// to, else byte by byte. Each step loads before it stores, and a source
// wholly before to is never overwritten, so the bytes that matter are read
// before anything could overwrite them.
#ifndef VEXA_PLATFORM_HOST_INLINE_FORWARD_COPY_INLINE_H
#define VEXA_PLATFORM_HOST_INLINE_FORWARD_COPY_INLINE_H

#include <stdint.h>

namespace forward_copy {

enum { kStep = 32 };

struct Sixteen {
  uint32_t w[4];
};

}  // namespace forward_copy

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

#endif
