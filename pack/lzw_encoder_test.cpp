#include "pack/lzw_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const std::string& s) {
  return pack::LzwEncodeBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The encoder's side of the worked blocks that the decoder is tested on;
// both use the code equal to the next free code.
TEST(LzwEncoderTest, WorkedChunksGiveTheirBlocks) {
  EXPECT_EQ(Encode("ABABABA"), (Bytes{0x41, 0x84, 0x00, 0x14, 0x08}));
  EXPECT_EQ(Encode("AAAAAAA"), (Bytes{0x41, 0x00, 0x06, 0x0C, 0x02}));
  EXPECT_EQ(Encode("A"), (Bytes{0x41, 0x00}));
  EXPECT_TRUE(pack::LzwEncodeFile({}).empty());
}

// A file is its chunks' blocks back to back, each with a dictionary of its
// own: the same chunk gives the same block wherever it stands.
TEST(LzwEncoderTest, EachChunkIsAnIndependentBlock) {
  std::string chunk;
  while (chunk.size() < 16384) chunk += "setup of the sound card and the memory driver ";
  chunk.resize(16384);
  Bytes one = Encode(chunk);
  Bytes file = pack::LzwEncodeFile(Bytes(chunk.begin(), chunk.end()));
  std::string doubled = chunk + chunk;
  Bytes twice = pack::LzwEncodeFile(Bytes(doubled.begin(), doubled.end()));
  EXPECT_EQ(file, one);
  ASSERT_EQ(twice.size(), 2 * one.size());
  EXPECT_EQ(Bytes(twice.begin() + one.size(), twice.end()), one);
}

}  // namespace
