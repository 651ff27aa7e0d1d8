#include "pack/lzw_encoder.h"

namespace pack {

std::vector<uint8_t> LzwEncodeBlock(const uint8_t*, size_t) { return {}; }

std::vector<uint8_t> LzwEncodeFile(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += 16384) {
    size_t n = data.size() - at < 16384 ? data.size() - at : 16384;
    std::vector<uint8_t> block = LzwEncodeBlock(data.data() + at, n);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace pack
