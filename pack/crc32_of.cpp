#include "pack/crc32_of.h"

#include <zlib.h>

namespace pack {

// zlib's CRC-32 is the installer's (format/crc32.h), several times as
// fast as its table on a host.

uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}

uint32_t Crc32Of(const uint8_t* data, size_t size) { return Crc32Of(0, data, size); }

}  // namespace pack
