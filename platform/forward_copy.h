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
//   uint8_t* CopyRepeating(uint8_t* to, const uint8_t* from, uint16_t n,
//                          const uint8_t* limit);
//
// CopyForward's copy of a string that ends on its own first byte: from
// lies n - 1 bytes (1 or more) before to, so the string is [from, to) and
// the byte at from once more. The same result and the same terms.
#ifndef VEXA_PLATFORM_FORWARD_COPY_H
#define VEXA_PLATFORM_FORWARD_COPY_H

#include <stdint.h>

#include "forward_copy_inline.h"

#endif
