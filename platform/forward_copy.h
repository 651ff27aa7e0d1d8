// Forward copies of bytes inside one buffer, as each platform does them
// fastest. The definitions are inline and the platform's own: the build
// puts platform/dos/inline/ or platform/host/inline/ on the include path.
//
//   uint8_t* CopyForward(uint8_t* to, const uint8_t* from, uint16_t n,
//                        const uint8_t* limit);
//
// Copies n bytes (1 or more) from from, which lies before to, to to, in
// order, lowest first: where the source runs into the destination, the copy
// repeats the bytes it has just written. Returns to + n. to + n must not
// lie behind limit; the copy may also write any bytes in [to + n, limit)
// and read as many behind from + n, so limit must not lie behind the end of
// the buffer holding both.
//
//   bool CopyRepeating(uint8_t** to, const uint8_t* from,
//                      const uint8_t* limit);
//
// CopyForward's copy of a string that ends on its own first byte: the
// bytes [from, *to) (1 or more) and the byte at from once more, n = *to -
// from + 1 bytes in all, written at *to, which then moves behind them. The
// same result and the same terms, but that a copy whose end would lie
// behind limit writes nothing and gives false.
#ifndef VEXA_PLATFORM_FORWARD_COPY_H
#define VEXA_PLATFORM_FORWARD_COPY_H

#include <stdint.h>

#include "forward_copy_inline.h"

#endif
