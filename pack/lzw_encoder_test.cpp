#include "pack/lzw_encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "payload/lzw_decoder.h"
#include "tests/test_machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pack::LzwEffort;

Bytes Encode(const std::string& s, LzwEffort effort = LzwEffort::kTight) {
  return pack::LzwEncodeBlock(reinterpret_cast<const uint8_t*>(s.data()), s.size(), effort);
}

// The installer's own decoder on one block: the decoded bytes, empty when
// the block does not decode to exactly size bytes ending on its last byte.
Bytes DecodeOwn(const Bytes& block, size_t size) {
  Bytes out(size);
  uint32_t used = 0;
  int16_t result = DecodeBlockAt(block.data(), static_cast<uint32_t>(block.size()), out.data(),
                                 static_cast<uint16_t>(size), &used);
  if (result != kLzwDone || used != block.size()) return {};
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
  EXPECT_EQ(DecodeOwn(Encode("abbbabbaa"), data.size()), data);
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

// C-like source: declarations and calls over a small vocabulary, the kind
// of chunk where shorter matches pay most.
Bytes CSource(size_t n) {
  static const char* const parts[] = {"static ", "int ", "uint16_t ", "return ", "if (", "count", "size",
                                      " == ", " < ", "buffer[i]", ");\n", ";\n", "  ", "{\n", "}\n",
                                      "Copy", "File", "(handle, ", "dest", ", 0", "++i", "for (i = 0; "};
  Bytes out;
  uint32_t x = 5;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    for (const char* p = parts[(x >> 16) % 22]; *p && out.size() < n; ++p) out.push_back(static_cast<uint8_t>(*p));
  }
  return out;
}

// Runs of a few symbols with lengths that vary, as in a simple image.
Bytes Runs(size_t n) {
  Bytes out;
  uint32_t x = 9;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    out.insert(out.end(), 1 + (x >> 20) % 40, "\x00\x0F\xF0\xFF"[(x >> 16) % 4]);
  }
  out.resize(n);
  return out;
}

// Every kind of chunk decodes with the installer's own decoder to what went
// in, at sizes around the dictionary's width steps and its fresh start
// (random bytes and random letters pass 3,840 codes in one chunk), and the tight block is
// never larger than the greedy one.
TEST(LzwEncoderTest, EveryKindOfChunkDecodesByteForByte) {
  struct Kind {
    const char* name;
    Bytes (*make)(size_t);
  } kinds[] = {
      {"zeros", [](size_t n) { return Bytes(n, 0); }},
      {"text", [](size_t n) { return testing_support::Text(n, 17); }},
      {"C source", CSource},
      {"runs", Runs},
      {"random", [](size_t n) { return testing_support::Pattern(n, 3); }},
      {"eight letters at random",  // short matches, many choices, past 3,840 codes
       [](size_t n) {
         Bytes b = testing_support::Pattern(n, 5);
         for (uint8_t& c : b) c = static_cast<uint8_t>('a' + c % 8);
         return b;
       }},
      {"two symbols",
       [](size_t n) {
         Bytes b(n);
         for (size_t i = 0; i < n; ++i) b[i] = "ab"[(i * i / 7 + i / 13) % 2];
         return b;
       }},
      {"all bytes ascending",
       [](size_t n) {
         Bytes b(n);
         for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
         return b;
       }},
  };
  for (const Kind& kind : kinds) {
    for (size_t size : {1u, 2u, 3u, 9u, 300u, 1000u, 5000u, 16383u, 16384u}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size));
      Bytes data = kind.make(size);
      Bytes fast = pack::LzwEncodeBlock(data.data(), size, LzwEffort::kFast);
      Bytes tight = pack::LzwEncodeBlock(data.data(), size, LzwEffort::kTight);
      EXPECT_LE(tight.size(), fast.size());
      EXPECT_EQ(DecodeOwn(tight, size), data);
      EXPECT_EQ(DecodeOwn(fast, size), data);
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
      {"C source", CSource(16384), true},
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

}  // namespace
