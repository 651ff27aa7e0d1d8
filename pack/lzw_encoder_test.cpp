#include "pack/lzw_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "format/crc32.h"
#include "payload/lzw_decoder.h"
#include "tests/content_kinds.h"
#include "tests/packing_corpus.h"
#include "tests/test_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pack::LzwEffort;

Bytes Encode(const std::string& s, LzwEffort effort = LzwEffort::kTight) {
  return pack::LzwEncodeBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size(), effort);
}

// The installer's own decoder on one block: the decoded bytes, empty when
// the block does not decode to exactly size bytes ending on its last byte.
Bytes DecodeBack(const Bytes& block, size_t size) {
  Bytes out(size);
  uint32_t used = 0;
  Bytes dictionary(kLzwDictionaryBytes);
  LzwResult result = DecodeBlockAt(block.data(), static_cast<uint32_t>(block.size()), out.data(),
                                   static_cast<uint16_t>(size), dictionary.data(), &used);
  if (result != LzwResult::kDone || used != block.size()) return {};
  return out;
}

// The encoder's side of the worked blocks that the decoder is tested on;
// both use the code equal to the next free code, and no shorter match
// does better, so both efforts give them.
TEST(LzwEncoderTest, WorkedChunksGiveTheirBlocks) {
  for (LzwEffort effort : {LzwEffort::kFast, LzwEffort::kTight}) {
    EXPECT_EQ(Encode("ABABABA", effort), (Bytes{0x41, 0x84, 0x00, 0x14, 0x08}));
    EXPECT_EQ(Encode("AAAAAAA", effort), (Bytes{0x41, 0x00, 0x06, 0x0C, 0x02}));
    EXPECT_EQ(Encode("A", effort), (Bytes{0x41, 0x00}));
    EXPECT_TRUE(pack::LzwEncodeFile({}, effort).empty());
  }
}

// "abbbabbaa": the longest matches take 7 codes (a b bb ab b a a). Taking
// only "a" of "ab" at the fifth byte spends entry 259 on a second "ab" but
// lets "bba" (258) follow: a b bb a bba a, 6 codes of 9 bits.
TEST(LzwEncoderTest, AShorterMatchThatLetsTheNextCodeReachFurther) {
  EXPECT_EQ(Encode("abbbabbaa", LzwEffort::kFast), (Bytes{0x61, 0xC4, 0x04, 0x04, 0x28, 0x26, 0x4C, 0x18}));
  EXPECT_EQ(Encode("abbbabbaa"), (Bytes{0x61, 0xC4, 0x04, 0x0C, 0x23, 0x30, 0x0C}));
  Bytes data{'a', 'b', 'b', 'b', 'a', 'b', 'b', 'a', 'a'};
  EXPECT_EQ(DecodeBack(Encode("abbbabbaa"), data.size()), data);
}

// A file is its chunks' blocks back to back, each with a dictionary of its
// own: the same chunk gives the same block wherever it stands.
TEST(LzwEncoderTest, EachChunkIsAnIndependentBlock) {
  std::string chunk;
  while (chunk.size() < 16384) chunk += "setup of the sound card and the memory driver ";
  chunk.resize(16384);
  for (LzwEffort effort : {LzwEffort::kFast, LzwEffort::kTight}) {
    Bytes one = Encode(chunk, effort);
    Bytes file = pack::LzwEncodeFile(Bytes(chunk.begin(), chunk.end()), effort);
    std::string doubled = chunk + chunk;
    Bytes twice = pack::LzwEncodeFile(Bytes(doubled.begin(), doubled.end()), effort);
    EXPECT_EQ(file, one);
    ASSERT_EQ(twice.size(), 2 * one.size());
    EXPECT_EQ(Bytes(twice.begin() + one.size(), twice.end()), one);
  }
}

// Every kind of chunk decodes with the installer's own decoder to what went
// in, at sizes around the dictionary's width steps and its fresh start
// (random bytes and random letters pass 3,840 codes in one chunk), and the tight block is
// never larger than the greedy one.
TEST(LzwEncoderTest, EveryKindOfChunkDecodesByteForByte) {
  for (const testing_support::ContentKind& kind : testing_support::ContentKinds()) {
    for (size_t size : {1u, 2u, 3u, 9u, 300u, 1000u, 5000u, 16383u, 16384u}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size));
      Bytes data = kind.make(size);
      Bytes fast = pack::LzwEncodeBlock(data.data(), size, LzwEffort::kFast);
      Bytes tight = pack::LzwEncodeBlock(data.data(), size, LzwEffort::kTight);
      EXPECT_LE(tight.size(), fast.size());
      EXPECT_EQ(DecodeBack(tight, size), data);
      EXPECT_EQ(DecodeBack(fast, size), data);
    }
  }
}

// Where strings repeat, the lookahead finds shorter code sequences than
// the longest matches; where nothing repeats it keeps the greedy block.
TEST(LzwEncoderTest, TightBlocksAreSmallerWhereStringsRepeat) {
  struct Case {
    const char* name;
    Bytes data;
    bool smaller;
  } cases[] = {
      {"text", testing_support::Text(16384, 4), true},
      {"C source", testing_support::CSource(16384), true},
      {"random", testing_support::Pattern(16384, 8), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t fast = pack::LzwEncodeFile(c.data, LzwEffort::kFast).size();
    size_t tight = pack::LzwEncodeFile(c.data, LzwEffort::kTight).size();
    if (c.smaller)
      EXPECT_LT(tight, fast);
    else
      EXPECT_EQ(tight, fast);
  }
}

// The least size is what a run of one byte gives, and no content gives
// less.
TEST(LzwEncoderTest, NoFileTakesLessThanTheLeastSize) {
  for (size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{100}, size_t{16384}, size_t{16385},
                      size_t{16384 * 3 + 4000}}) {
    EXPECT_EQ(pack::LzwLeastFileBytes(size), pack::LzwEncodeFile(Bytes(size, 0x20), LzwEffort::kFast).size()) << size;
    for (const testing_support::ContentKind& kind : testing_support::ContentKinds())
      EXPECT_GE(pack::LzwEncodeFile(kind.make(size)).size(), pack::LzwLeastFileBytes(size)) << kind.name << size;
  }
  EXPECT_EQ(pack::LzwLeastFileBytes(0), 0u);
  // 200 MB of zeros take more than 2 MB however they are encoded.
  EXPECT_GT(pack::LzwLeastFileBytes(200000000), 2400000u);
}

TEST(LzwEncoder, TheEncoderCompressesWhatRepeats) {
  Bytes zeros(16384, 0);
  EXPECT_LT(pack::LzwEncodeFile(zeros).size(), 250u);
  Bytes text = testing_support::Text(65536, 1);
  EXPECT_LT(pack::LzwEncodeFile(text).size(), text.size() / 3);
}

// The encoder's bytes are part of what a build promises: the same product
// gives the same installer from one version to the next. A digest of each
// kind's blocks, whole files of four chunks (the last one short) and the
// same bytes cut into files of 1 to 300 bytes, fixed from the encoder as
// it was when the digests were taken; a faster encoder must give them too.
TEST(LzwEncoderTest, TheBlocksOfEveryKindAreTheBytesTheyWere) {
  struct Digests {
    uint32_t tight, fast, tinyTight, tinyFast;
  };
  const Digests expected[] = {
      {0x974A5822u, 0x6CED728Eu, 0x0EBACCDDu, 0x58A9D39Bu},  // licences
      {0x26CBB468u, 0xEC70D3C2u, 0xC4D7A3CAu, 0xCF5F21AFu},  // headers
      {0x8214574Du, 0xC79F1A41u, 0xC18F99ACu, 0x1E681CD5u},  // programs
      {0xC9CD2E0Du, 0xC7B5A52Fu, 0x6DCF55BBu, 0x20729B20u},  // manuals
      {0xD0390B5Bu, 0x34DB1F55u, 0x9D08F695u, 0x21B8636Cu},  // icons
  };
  MakeCrc32Table();
  auto crcOf = [](const Bytes& b) {
    uint32_t crc = 0;
    for (size_t at = 0; at < b.size(); at += 32768)
      crc = Crc32(crc, b.data() + at, static_cast<uint16_t>(std::min<size_t>(b.size() - at, 32768)));
    return crc;
  };
  const std::vector<testing_support::PackingKind>& kinds = testing_support::PackingKinds();
  ASSERT_EQ(kinds.size(), std::size(expected));
  pack::LzwEncoder encoder;
  for (size_t i = 0; i < kinds.size(); ++i) {
    Bytes data = kinds[i].make(3 * 16384 + 5000);
    Digests got{crcOf(pack::LzwEncodeFile(data)), crcOf(pack::LzwEncodeFile(data, LzwEffort::kFast)), 0, 0};
    // Tiny files of 1 to 300 bytes, their blocks back to back, from one
    // encoder that has packed everything before them.
    Bytes tight, fast;
    for (size_t at = 0, size = 1; at < data.size() && at < 20000; at += size, size = size * 7 % 300 + 1) {
      size_t n = std::min(size, data.size() - at);
      encoder.EncodeBlock(data.data() + at, n, LzwEffort::kTight, &tight);
      encoder.EncodeBlock(data.data() + at, n, LzwEffort::kFast, &fast);
    }
    got.tinyTight = crcOf(tight);
    got.tinyFast = crcOf(fast);
    EXPECT_EQ(got.tight, expected[i].tight) << kinds[i].name;
    EXPECT_EQ(got.fast, expected[i].fast) << kinds[i].name;
    EXPECT_EQ(got.tinyTight, expected[i].tinyTight) << kinds[i].name;
    EXPECT_EQ(got.tinyFast, expected[i].tinyFast) << kinds[i].name;
  }
}

}  // namespace
