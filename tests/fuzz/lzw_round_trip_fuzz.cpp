// The encoder and the decoder on arbitrary chunks: every chunk comes back
// exactly from its block, with both parsers (the tight one's lookahead and
// the greedy one), and the block is read to its last byte and no further;
// the tight block is never larger than the greedy one. Chunks are kept
// small (at most kChunkMax bytes), where the tight parser is fast enough for
// millions of runs; the decode target covers blocks of any length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pack/lzw_encoder.h"
#include "payload/lzw_decoder.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

enum { kChunkMax = 1024 };

// One parser's block of the chunk through the decoder; returns the block's
// length.
// One encoder for every run, as a worker of the block pool keeps one: its
// blocks must not depend on what it encoded before.
size_t RoundTrip(const uint8_t* data, size_t size, pack::LzwEffort effort) {
  static pack::LzwEncoder encoder;
  std::vector<uint8_t> block = encoder.EncodeBlock(data, size, effort);
  size_t length = block.size();
  // A marker where the next record would begin.
  block.insert(block.end(), {'N', 'E', 'X', 'T'});
  static std::vector<uint8_t> dest(kChunkMax), dictionary(kLzwDictionaryBytes);
  uint32_t used = 0;
  LzwResult result = DecodeBlockAt(block.data(), static_cast<uint32_t>(block.size()), dest.data(),
                                   static_cast<uint16_t>(size), dictionary.data(), &used);
  fuzz::Check(result == LzwResult::kDone, "an encoded block decodes");
  fuzz::Check(std::memcmp(dest.data(), data, size) == 0, "to the same bytes");
  fuzz::Check(used == length, "using the block and nothing behind it");
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kChunkMax) return 0;
  size_t tight = RoundTrip(data, size, pack::LzwEffort::kTight);
  size_t fast = RoundTrip(data, size, pack::LzwEffort::kFast);
  fuzz::Check(tight <= fast, "the tight block is never larger than the greedy one");
  return 0;
}
