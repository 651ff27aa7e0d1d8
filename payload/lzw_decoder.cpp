#include "payload/lzw_decoder.h"

#include "payload/payload.h"

int16_t DecodeBlock(int16_t, uint8_t*, uint16_t) { return -1; }

int16_t CopyCompressed(int16_t, int16_t, int32_t) { return kCopyLost; }
