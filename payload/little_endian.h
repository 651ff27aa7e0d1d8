// Little-endian fields of the payload's records, read byte by byte so that
// no record is ever cast over raw bytes.
#ifndef VEXA_PAYLOAD_LITTLE_ENDIAN_H
#define VEXA_PAYLOAD_LITTLE_ENDIAN_H

#include <stdint.h>

inline uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

#endif
