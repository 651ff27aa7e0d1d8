/*
 * Unpacks size bytes block by block, kLzwChunkSize at a time with a shorter last one, and moves
 * *end past the input each block used.
 */
#include "tools/vexapack/host_decoder.h"

#include "payload/lzw_decoder.h"

namespace vexapack {

bool DecodeCompressed(const uint8_t* area, size_t length, size_t offset, int32_t size, std::vector<uint8_t>* out,
                      size_t* end) {
  out->clear();
  *end = offset;
  uint8_t chunk[kLzwChunkSize];
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t count = static_cast<uint16_t>(remaining < kLzwChunkSize ? remaining : kLzwChunkSize);
    // Keeps length - *end from wrapping around when offset lies beyond the area.
    if (*end > length) return false;
    uint32_t used = 0;
    if (DecodeBlockAt(area + *end, static_cast<uint32_t>(length - *end), chunk, count, &used) !=
        kLzwDone)
      return false;
    out->insert(out->end(), chunk, chunk + count);
    remaining -= count;
    *end += used;
  }
  return true;
}

}  // namespace vexapack
