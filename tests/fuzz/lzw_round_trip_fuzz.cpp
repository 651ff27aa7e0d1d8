// The encoder and the decoder on arbitrary chunks: every chunk of up to
// 16,384 bytes comes back exactly from its block, at both efforts, and the
// block is read to its last byte and no further; the tight block is never
// larger than the greedy one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pack/lzw_encoder.h"
#include "payload/lzw_decoder.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

// One effort's block of the chunk through the decoder.
void RoundTrip(const uint8_t* data, size_t size, pack::LzwEffort effort) {
  std::vector<uint8_t> block = pack::LzwEncodeBlock(data, size, effort);
  size_t length = block.size();
  // A marker where the next record would begin.
  block.insert(block.end(), {'N', 'E', 'X', 'T'});
  static std::vector<uint8_t> dest(16384);
  uint32_t used = 0;
  int16_t result = DecodeBlockAt(block.data(), static_cast<uint32_t>(block.size()), dest.data(),
                                 static_cast<uint16_t>(size), &used);
  fuzz::Check(result == kLzwDone, "an encoded block decodes");
  fuzz::Check(std::memcmp(dest.data(), data, size) == 0, "to the same bytes");
  fuzz::Check(used == length, "using the block and nothing behind it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  RoundTrip(data, size, pack::LzwEffort::kTight);
  RoundTrip(data, size, pack::LzwEffort::kFast);
  size_t tight = pack::LzwEncodeBlock(data, size).size();
  size_t fast = pack::LzwEncodeBlock(data, size, pack::LzwEffort::kFast).size();
  fuzz::Check(tight <= fast, "the tight block is never larger than the greedy one");
  return 0;
}
