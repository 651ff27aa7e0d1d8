// Little-endian fields, read and written byte by byte so that no record is
// ever cast over raw bytes. The one place for them in the installer, the
// tools and the DOS layer.
#ifndef VEXA_FORMAT_LITTLE_ENDIAN_H
#define VEXA_FORMAT_LITTLE_ENDIAN_H

#include <stdint.h>

inline uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, static_cast<uint16_t>(v));
  PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

#endif
