// The one buffer through which the data of every extracted file passes,
// stored or decoded.
#ifndef VEXA_PAYLOAD_COPY_BUFFER_H
#define VEXA_PAYLOAD_COPY_BUFFER_H

#include <stdint.h>

enum { kCopyBufferSize = 16384 };
extern uint8_t gCopyBuffer[kCopyBufferSize];

#endif
