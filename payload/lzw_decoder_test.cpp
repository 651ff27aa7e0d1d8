#include "payload/lzw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "pack/record_encoding.h"
#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Bytes;
using testing_support::Cat;
using testing_support::Of;

// Packs codes least significant bit first with the width schedule of a
// dictionary cycle (9 bits for codes 1-256, 10 to 768, 11 to 1,792, 12 to
// 3,840, then a fresh start), written here independently of the encoder so
// that hand-made and malformed streams can be built.
Bytes PackCodes(const std::vector<uint16_t>& codes) {
  Bytes out;
  uint32_t pending = 0;
  int count = 0, n = 0;
  for (uint16_t code : codes) {
    ++n;
    int width = n <= 256 ? 9 : n <= 768 ? 10 : n <= 1792 ? 11 : 12;
    if (n == 3840) n = 0;
    pending |= static_cast<uint32_t>(code) << count;
    count += width;
    for (; count >= 8; count -= 8, pending >>= 8) out.push_back(static_cast<uint8_t>(pending));
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(pending));
  return out;
}

// n codes of single bytes, a pattern that tells misread widths apart.
std::vector<uint16_t> SingleByteCodes(size_t n) {
  std::vector<uint16_t> codes(n);
  for (size_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>((i * 37 + 11) & 0xFF);
  return codes;
}
Bytes AsBytes(const std::vector<uint16_t>& codes) { return Bytes(codes.begin(), codes.end()); }

// Decodes one block of count bytes at offset of bytes into a guarded
// buffer, on memory: the result, the bytes and the offset behind the block
// (offset itself when it did not decode).
struct Decoded {
  LzwResult result;
  Bytes out;
  int32_t position;
};

constexpr size_t kGuard = 64;

void ExpectGuardsKept(const std::vector<uint8_t>& buffer, size_t count) {
  for (size_t i = 0; i < kGuard; ++i) {
    EXPECT_EQ(buffer[i], 0xCC) << "written before dest at " << i;
    EXPECT_EQ(buffer[kGuard + count + i], 0xCC) << "written behind dest at " << i;
  }
}

// The dictionary handed to the decoder, with guards on both sides and its
// own bytes left as an earlier block would leave them.
struct Dictionary {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kLzwDictionaryBytes + 2 * kGuard, 0xCC);
  Dictionary() { std::fill(bytes.begin() + kGuard, bytes.end() - kGuard, 0x5A); }
  void* Get() { return bytes.data() + kGuard; }
  ~Dictionary() {
    for (size_t i = 0; i < kGuard; ++i) {
      EXPECT_EQ(bytes[i], 0xCC) << "written before the dictionary at " << i;
      EXPECT_EQ(bytes[kGuard + kLzwDictionaryBytes + i], 0xCC) << "written behind the dictionary at " << i;
    }
  }
};

Decoded DecodeAt(const Bytes& bytes, int32_t offset, uint16_t count) {
  std::vector<uint8_t> buffer(count + 2 * kGuard, 0xCC);
  Decoded d;
  uint32_t used = 0;
  Dictionary dictionary;
  d.result = DecodeBlockAt(bytes.data() + offset, static_cast<uint32_t>(bytes.size() - offset),
                           buffer.data() + kGuard, count, dictionary.Get(), &used);
  d.out.assign(buffer.begin() + kGuard, buffer.begin() + kGuard + count);
  d.position = offset + static_cast<int32_t>(used);
  ExpectGuardsKept(buffer, count);
  return d;
}

// The same block handed over step bytes at a time, as refills of the
// reader's window cut it, the bytes the decoder leaves carried into the
// next call.
Decoded DecodeInSteps(const Bytes& bytes, uint16_t count, size_t step) {
  std::vector<uint8_t> buffer(count + 2 * kGuard, 0xCC);
  Dictionary dictionary;
  LzwStream s;
  LzwStart(&s, buffer.data() + kGuard, count, dictionary.Get());
  size_t given = 0, taken = 0;
  Decoded d;
  for (;;) {
    given = std::min(bytes.size(), given + step);
    s.nextIn = bytes.data() + taken;
    s.availIn = static_cast<uint16_t>(given - taken);
    d.result = DecodeBlock(&s);
    taken = static_cast<size_t>(s.nextIn - bytes.data());
    if (d.result != LzwResult::kMoreInput) break;
    EXPECT_LE(s.availIn, 2) << "more than a code's bytes left";
    if (given == bytes.size()) {
      d.result = LzwResult::kMalformed;  // cut short
      break;
    }
  }
  d.out.assign(buffer.begin() + kGuard, buffer.begin() + kGuard + count);
  d.position = static_cast<int32_t>(taken);
  ExpectGuardsKept(buffer, count);
  return d;
}

// The machine is bound for the whole test, so that its heap counts the
// decoder's blocks.
class LzwDecoderTest : public ::testing::Test {
 protected:
  host::Machine machine_;
  host::Binding bound_{machine_};
};

// The two worked blocks, each followed by a file record that must be read
// next, and a block whose last code ends exactly on a byte boundary.
TEST_F(LzwDecoderTest, WorkedBlocksLeaveThePositionBehindTheBlock) {
  struct Case {
    const char* name;
    Bytes block;
    std::string text;
  } cases[] = {
      {"ABABABA", {0x41, 0x84, 0x00, 0x14, 0x08}, "ABABABA"},
      {"AAAAAAA", {0x41, 0x00, 0x06, 0x0C, 0x02}, "AAAAAAA"},
      // Eight 9-bit codes: 72 bits, nine whole bytes.
      {"byte boundary", PackCodes({'L', 'Z', 'W', ' ', 'e', 'n', 'd', 's'}), "LZW ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = pack::EncodeRecord(1234, pack::NameField("NEXT.TXT"), 0, 0x5667, 0x1D17);
    Bytes file = Cat(Cat(Of("xyz"), c.block), record);
    uint16_t count = static_cast<uint16_t>(c.text.size());
    Decoded d = DecodeAt(file, 3, count);
    ASSERT_EQ(d.result, LzwResult::kDone);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), c.text);
    EXPECT_EQ(d.position, 3 + static_cast<int32_t>(c.block.size()));
    FileRecord next;
    ReadFileRecordFields(file.data() + d.position, &next);
    EXPECT_EQ(next.size, 1234);
    EXPECT_STREQ(next.name, "NEXT.TXT");
  }
}

// Codes 257, 769, 1,793 and 3,841 are the first of 10, 11, 12 and again 9
// bits; codes behind each of them would be garbled by a misread width.
TEST_F(LzwDecoderTest, CodeWidthsGrowOneCodeEarlyAndStartAfreshAfter3840Codes) {
  for (size_t nth : {257u, 769u, 1793u, 3841u}) {
    SCOPED_TRACE(nth);
    std::vector<uint16_t> codes = SingleByteCodes(nth + 3);
    Bytes block = PackCodes(codes);
    Decoded d = DecodeAt(Cat(block, Bytes(8, 0xFF)), 0, static_cast<uint16_t>(codes.size()));
    ASSERT_EQ(d.result, LzwResult::kDone);
    EXPECT_EQ(d.out, AsBytes(codes));
    EXPECT_EQ(d.position, static_cast<int32_t>(block.size()));
  }
}

// After a fresh start the first code has no entry to make; the codes next
// to it may each be the entry being made (its string overlapping its own
// place), at the first code of the cycle and at a width's growth.
TEST_F(LzwDecoderTest, CodesAtTheNextFreeCodeAfterAFreshStartAndAtAWidthsGrowth) {
  struct Case {
    const char* name;
    std::vector<uint16_t> prefix;
    std::vector<uint16_t> tail;
    std::string tailText;
  } cases[] = {
      {"fresh start", SingleByteCodes(3840), {'A', 256, 257, 'B', 259}, "AAAAAABBB"},
      // 'Q' makes entry 510, the last of 9 bits; the codes behind it have 10.
      {"first 10-bit codes", SingleByteCodes(255), {'Q', 511, 512}, "QQQQQQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> codes = c.prefix;
    codes.insert(codes.end(), c.tail.begin(), c.tail.end());
    Bytes expected = AsBytes(c.prefix);
    expected.insert(expected.end(), c.tailText.begin(), c.tailText.end());
    Decoded d = DecodeAt(Cat(PackCodes(codes), Bytes(8, 0xFF)), 0, static_cast<uint16_t>(expected.size()));
    ASSERT_EQ(d.result, LzwResult::kDone);
    EXPECT_EQ(d.out, expected);
  }
}

// Runs, where nearly every code is the entry being made, its string the
// previous one and its first byte again: long strings of one byte or of a
// few, up to the last byte of the block, which leaves no room behind the
// copy (the buffer's guard follows it).
TEST_F(LzwDecoderTest, RunsOfStringsAtTheNextFreeCodeDecode) {
  // n bytes of period bytes over and over.
  auto periodic = [](size_t period, size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % period * 5 + 1);
    return b;
  };
  struct Case {
    const char* name;
    Bytes chunk;
  } cases[] = {
      {"zeros", Bytes(16384, 0)},
      {"one byte, 1,000 times", periodic(1, 1000)},
      {"three bytes over and over", periodic(3, 5001)},
      {"a 40-byte pattern", periodic(40, 12000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block = pack::LzwEncodeBlock(c.chunk.data(), c.chunk.size());
    Decoded d = DecodeAt(block, 0, static_cast<uint16_t>(c.chunk.size()));
    ASSERT_EQ(d.result, LzwResult::kDone);
    EXPECT_EQ(d.out, c.chunk);
    EXPECT_EQ(d.position, static_cast<int32_t>(block.size()));
  }
}

// Its codes pass several fresh starts of the dictionary.
TEST_F(LzwDecoderTest, AChunkThatDoesNotCompressPassesFreshStarts) {
  Bytes chunk = testing_support::Pattern(16384, 99);
  Bytes block = pack::LzwEncodeBlock(chunk.data(), chunk.size());
  Bytes trailer = Of("NEXT");
  Bytes file = Cat(Cat(Of("head"), block), trailer);
  Decoded d = DecodeAt(file, 4, 16384);
  ASSERT_EQ(d.result, LzwResult::kDone);
  EXPECT_EQ(d.out, chunk);
  EXPECT_EQ(d.position, 4 + static_cast<int32_t>(block.size()));
}

// Input handed over in pieces of every size from one byte up gives the same
// block as the whole input at once: a code split across two calls is
// carried, never lost or read twice.
TEST_F(LzwDecoderTest, InputInPiecesDecodesAsInputWhole) {
  Bytes text = testing_support::Text(16384, 21);
  Bytes random = testing_support::Pattern(5000, 7);
  struct Case {
    const char* name;
    Bytes block;
    uint16_t count;
  } cases[] = {
      {"ABABABA", {0x41, 0x84, 0x00, 0x14, 0x08}, 7},
      {"text", pack::LzwEncodeBlock(text.data(), text.size()), 16384},
      {"random", pack::LzwEncodeBlock(random.data(), random.size()), 5000},
      {"cut short", {0x41, 0x84, 0x00, 0x14}, 7},
      {"first code 256", PackCodes({256, 65}), 3},
  };
  for (const Case& c : cases) {
    Decoded whole = DecodeAt(c.block, 0, c.count);
    for (size_t step : {1u, 2u, 3u, 5u, 64u, 4095u}) {
      SCOPED_TRACE(std::string(c.name) + " in steps of " + std::to_string(step));
      Decoded d = DecodeInSteps(c.block, c.count, step);
      EXPECT_EQ(d.result, whole.result);
      if (whole.result != LzwResult::kDone) continue;
      EXPECT_EQ(d.out, whole.out);
      EXPECT_EQ(d.position, whole.position);
    }
  }
}

// Malformed blocks, and blocks cut short by the end of the input, are
// refused: nothing written outside dest, the dictionary freed.
TEST_F(LzwDecoderTest, MalformedBlocksAreRefused) {
  Bytes abababa = {0x41, 0x84, 0x00, 0x14, 0x08};
  std::vector<uint16_t> cycle = SingleByteCodes(3840);
  std::vector<uint16_t> afterFresh = cycle;
  afterFresh.push_back(256);
  struct Case {
    const char* name;
    Bytes file;
    uint16_t count;
  } cases[] = {
      {"first code 256", Cat(PackCodes({256, 65}), Bytes(4, 0)), 3},
      {"first code 300", Cat(PackCodes({300, 65}), Bytes(4, 0)), 3},
      {"first code after a fresh start", Cat(PackCodes(afterFresh), Bytes(4, 0)), 3842},
      {"code above the next free code", Cat(PackCodes({65, 66, 258}), Bytes(4, 0)), 5},
      {"string past the count", Cat(abababa, Bytes(4, 0)), 6},
      {"installer file ends within a code", Bytes(abababa.begin(), abababa.begin() + 4), 7},
      {"installer file ends before the count", abababa, 8},
      {"empty installer file", Bytes(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Cat(Of("0123456789"), c.file);
    Decoded d = DecodeAt(file, 10, c.count);
    EXPECT_EQ(d.result, LzwResult::kMalformed);
    EXPECT_EQ(d.position, 10);
  }
}

// The decoder takes no memory of its own: with none to be had it decodes
// all the same, in the dictionary its caller hands it.
TEST_F(LzwDecoderTest, TakesNoMemoryOfItsOwn) {
  Bytes block = {0x41, 0x84, 0x00, 0x14, 0x08};
  machine_.faults.allocationsLeft = 0;
  Decoded d = DecodeAt(block, 0, 7);
  EXPECT_EQ(d.result, LzwResult::kDone);
  EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "ABABABA");
  EXPECT_EQ(machine_.heap.Outstanding(), 0);
}

}  // namespace
