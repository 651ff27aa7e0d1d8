// Decoding compressed payload data with the installer's own LZW decoder,
// on memory, so that a check passes exactly when the installer would
// decode the same bytes.
#ifndef VEXA_TOOLS_VEXAPACK_HOST_DECODER_H
#define VEXA_TOOLS_VEXAPACK_HOST_DECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexapack {

// Decodes the compressed data of a file of size bytes that starts at
// offset of area (length bytes), one block per 16,384-byte chunk; the
// blocks must lie within it. True with the file's bytes in out and *end on the first
// byte behind the last block; false when a block is malformed or runs past
// the end of the area, with *end on the start of that block.
bool DecodeCompressed(const uint8_t* area, size_t length, size_t offset, int32_t size, std::vector<uint8_t>* out,
                      size_t* end);

}  // namespace vexapack

#endif
