// CRC-32 against published check values, and chained calls.
#include "format/crc32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the table before each use, since Crc32 only reads it; after the first call that returns
// at once. The count is 16 bits wide, so an input may hold at most 65,535 bytes.
uint32_t Of(const std::vector<uint8_t>& bytes) {
  MakeCrc32Table();
  return Crc32(0, bytes.data(), static_cast<uint16_t>(bytes.size()));
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The lengths reach both loops of Crc32: 0, 1 and 3 bytes stay out of the four-byte rounds, 32
// bytes use nothing else, and 9 bytes take two rounds and one single step.
TEST(Crc32, KnownValues) {
  struct Case {
    std::vector<uint8_t> data;
    uint32_t crc;
  };
  const Case kCases[] = {
      {{}, 0x00000000u},
      {Text("a"), 0xE8B7BE43u},
      {Text("abc"), 0x352441C2u},
      {Text("123456789"), 0xCBF43926u},
      {Text("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
      {std::vector<uint8_t>(32, 0x00), 0x190A55ADu},
      {std::vector<uint8_t>(32, 0xFF), 0xFF6CAB0Bu},
  };
  for (const Case& c : kCases) EXPECT_EQ(Of(c.data), c.crc) << std::string(c.data.begin(), c.data.end());
}

TEST(Crc32, ChainedCallsGiveTheWholeValue) {
  std::vector<uint8_t> data(3000);
  // The i >> 5 term keeps the pattern from repeating every 256 bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 5));
  uint32_t whole = Of(data);
  // Cuts of 0 and the full size make one call empty, which must hand its crc back unchanged; 255
  // leaves three bytes for the single-step loop.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{255}, size_t{1024}, size_t{2999}, data.size()}) {
    uint32_t crc = Crc32(0, data.data(), static_cast<uint16_t>(cut));
    crc = Crc32(crc, data.data() + cut, static_cast<uint16_t>(data.size() - cut));
    EXPECT_EQ(crc, whole) << cut;
  }
  MakeCrc32Table();
  EXPECT_EQ(Of(data), whole);
}

}  // namespace
