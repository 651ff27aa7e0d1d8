/*
 * Defines the shared copy buffer once, in zero-initialised static storage.
 */
#include "payload/copy_buffer.h"

uint8_t gCopyBuffer[kCopyBufferSize];
