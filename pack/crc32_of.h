// The CRC-32 of a byte run of any length on the host, the same CRC-32 as
// the installer's (format/crc32.h), computed by zlib.
#ifndef VEXA_PACK_CRC32_OF_H
#define VEXA_PACK_CRC32_OF_H

#include <cstddef>
#include <cstdint>

namespace pack {

// The CRC-32 of size bytes at data; with crc, of the bytes that gave crc
// followed by them.
uint32_t Crc32Of(const uint8_t* data, size_t size);
uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace pack

#endif
