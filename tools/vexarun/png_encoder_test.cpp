// The PNG encoder on its own (on every host, libpng or not): inconsistent
// pictures refused, and a picture's chunks read back with zlib: the
// header, the palette, IDAT chunks of 8,192 bytes but the last, each CRC,
// and the rows behind filter byte 0.
#include "tools/vexarun/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using vexarun::EncodePng;
using vexarun::PalettePicture;

uint32_t Be32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
         static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}

PalettePicture Noise(uint32_t width, uint32_t height, int depth) {
  PalettePicture p;
  p.width = width;
  p.height = height;
  p.depth = depth;
  p.palette = {0, 0, 0, 0xAA, 0x55, 0x00, 0xFF, 0xFF, 0xFF};
  p.rows.resize((width * depth + 7) / 8 * height);
  uint32_t x = 12345;
  for (uint8_t& b : p.rows) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return p;
}

TEST(PngEncoder, AnInconsistentPictureGivesNoFile) {
  struct Case {
    const char* what;
    void (*spoil)(PalettePicture*);
  } cases[] = {
      {"a depth PNG palettes do not have", [](PalettePicture* p) { p->depth = 3; }},
      {"rows short of the size", [](PalettePicture* p) { p->rows.pop_back(); }},
      {"rows past the size", [](PalettePicture* p) { p->rows.push_back(0); }},
      {"no palette", [](PalettePicture* p) { p->palette.clear(); }},
      {"a palette of 257 colours", [](PalettePicture* p) { p->palette.assign(257 * 3, 0); }},
      {"a palette cut inside a colour", [](PalettePicture* p) { p->palette.pop_back(); }},
      {"no pixels", [](PalettePicture* p) { p->width = 0; p->rows.clear(); }},
  };
  ASSERT_FALSE(EncodePng(Noise(37, 5, 4)).empty());
  for (const Case& c : cases) {
    PalettePicture p = Noise(37, 5, 4);
    c.spoil(&p);
    EXPECT_EQ(EncodePng(p), "") << c.what;
  }
}

TEST(PngEncoder, ChunksHoldTheHeaderPaletteAndTheRowsDeflated) {
  // Noise does not compress: its IDAT data runs over several chunks.
  PalettePicture p = Noise(720, 50, 4);
  std::string file = EncodePng(p);
  ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1A\n");
  std::vector<std::string> types;
  std::string header, palette, data;
  std::vector<uint32_t> idatSizes;
  for (size_t at = 8; at + 12 <= file.size();) {
    uint32_t size = Be32(file, at);
    ASSERT_LE(at + 12 + size, file.size());
    std::string body = file.substr(at + 4, 4 + size);
    EXPECT_EQ(Be32(file, at + 8 + size), crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())))
        << "CRC of chunk " << types.size();
    std::string type = body.substr(0, 4), content = body.substr(4);
    types.push_back(type);
    if (type == "IHDR") header = content;
    if (type == "PLTE") palette = content;
    if (type == "IDAT") {
      data += content;
      idatSizes.push_back(size);
    }
    at += 12 + size;
  }
  ASSERT_GE(idatSizes.size(), 2u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types[1], "PLTE");
  EXPECT_EQ(types.back(), "IEND");
  for (size_t i = 0; i + 1 < idatSizes.size(); ++i) EXPECT_EQ(idatSizes[i], 8192u);
  EXPECT_LE(idatSizes.back(), 8192u);
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(Be32(header, 0), 720u);
  EXPECT_EQ(Be32(header, 4), 50u);
  EXPECT_EQ(header.substr(8), std::string("\x04\x03\x00\x00\x00", 5));  // depth 4, palette colours
  EXPECT_EQ(palette, std::string(p.palette.begin(), p.palette.end()));
  std::string raw(361 * 50, '\xEE');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &rawSize, reinterpret_cast<const Bytef*>(data.data()),
                       static_cast<uLong>(data.size())),
            Z_OK);
  ASSERT_EQ(rawSize, 361u * 50);
  for (uint32_t y = 0; y < 50; ++y) {
    EXPECT_EQ(raw[y * 361], '\0') << "filter of row " << y;
    EXPECT_EQ(raw.compare(y * 361 + 1, 360, reinterpret_cast<const char*>(&p.rows[y * 360]), 360), 0) << "row " << y;
  }
}

}  // namespace
