// Console fonts: PSF 1 and 2, with and without a Unicode table, glyphs
// found by their CP437 character, and every refusal; then the Debian font
// the pictures use.
#include "tools/vexarun/console_font.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_common/cp437.h"

namespace {

using vexarun::CellFont;
using vexarun::ParseConsoleFont;

// Glyph g of the test fonts: row y is g + y, so each glyph differs.
uint8_t Row(int glyph, int y) { return static_cast<uint8_t>(glyph * 7 + y); }

// The glyphs of the test fonts: glyph g shows CP437 code 255 - g.
int CodeOfGlyph(int glyph) { return 255 - glyph; }

void PutUtf8(std::vector<uint8_t>* out, long c) {
  if (c < 0x80) {
    out->push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<uint8_t>(0xC0 | c >> 6));
    out->push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<uint8_t>(0xE0 | c >> 12));
    out->push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

enum Kind { kPsf1Plain, kPsf1Table, kPsf2Table };

// A font of 256 glyphs of width x height; with a table, a combining
// sequence first in each glyph's entry (which a reader must skip).
std::vector<uint8_t> Font(Kind kind, int height = 16, int width = 8) {
  std::vector<uint8_t> f;
  if (kind == kPsf2Table) {
    uint32_t header[8] = {0x864AB572u, 0, 32, 1, 256, static_cast<uint32_t>(height), static_cast<uint32_t>(height),
                          static_cast<uint32_t>(width)};
    for (uint32_t v : header)
      for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
  } else {
    f = {0x36, 0x04, static_cast<uint8_t>(kind == kPsf1Table ? 2 : 0), static_cast<uint8_t>(height)};
  }
  for (int g = 0; g < 256; ++g)
    for (int y = 0; y < height; ++y) f.push_back(Row(g, y));
  if (kind == kPsf1Plain) return f;
  for (int g = 0; g < 256; ++g) {
    long c = static_cast<long>(host::Cp437Wide(static_cast<uint8_t>(CodeOfGlyph(g))));
    if (kind == kPsf1Table) {
      for (long v : {c, 0xFFFEL, 0x0041L, 0x0301L, 0xFFFFL}) {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
      }
    } else {
      PutUtf8(&f, c);
      f.push_back(0xFE);
      PutUtf8(&f, 0x41);
      PutUtf8(&f, 0x301);
      f.push_back(0xFF);
    }
  }
  return f;
}

TEST(ConsoleFont, GlyphsComeByTheirCp437Character) {
  struct Case {
    Kind kind;
    bool permuted;
  } cases[] = {{kPsf1Plain, false}, {kPsf1Table, true}, {kPsf2Table, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<uint8_t> data = Font(c.kind);
    CellFont font;
    std::string why;
    ASSERT_TRUE(ParseConsoleFont(data.data(), data.size(), &font, &why)) << why;
    for (int code = 0; code < 256; ++code) {
      // Code 0 shows as a blank: the glyph of the space.
      int shown = c.permuted && code == 0 ? ' ' : code;
      int glyph = c.permuted ? 255 - shown : code;
      for (int y = 0; y < 16; ++y) ASSERT_EQ(font.rows[code][y], Row(glyph, y)) << "code " << code << " row " << y;
    }
  }
}

TEST(ConsoleFont, RefusesWhatIsNotAnEightBySixteenCp437Font) {
  std::vector<uint8_t> missing = Font(kPsf2Table);
  // The table's first entry (glyph 0, code 255) without its character.
  size_t table = 32 + 256 * 16;
  missing.erase(missing.begin() + static_cast<long>(table), missing.begin() + static_cast<long>(table) + 2);
  std::vector<uint8_t> cut = Font(kPsf1Plain);
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> notFont = {'P', 'K', 3, 4, 0, 0};
  struct Case {
    std::vector<uint8_t> data;
    std::string why;
  } cases[] = {
      {notFont, "not a PSF console font"},
      {Font(kPsf1Plain, 14), "not a font of 256 or more 8 x 16 glyphs"},
      {Font(kPsf2Table, 16, 9), "not a font of 256 or more 8 x 16 glyphs"},
      {cut, "cut short in its glyphs"},
      {missing, "has no glyph for CP437 code 255"},
  };
  for (const Case& c : cases) {
    CellFont font;
    std::string why;
    EXPECT_FALSE(ParseConsoleFont(c.data.data(), c.data.size(), &font, &why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
}

TEST(ConsoleFont, DebianVgaFontHasTheIbmShapes) {
  CellFont font;
  std::string why;
  if (!vexarun::LoadConsoleFont(vexarun::kDefaultConsoleFont, &font, &why))
    GTEST_SKIP() << vexarun::kDefaultConsoleFont << ": " << why << " (apt-get install console-data)";
  const uint8_t a[16] = {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0};
  const uint8_t line[16] = {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(font.rows['A'][y], a[y]) << "A, row " << y;
    EXPECT_EQ(font.rows[0xC4][y], line[y]) << "C4h, row " << y;
    EXPECT_EQ(font.rows[0xDB][y], 0xFF) << "DBh, row " << y;
    EXPECT_EQ(font.rows[' '][y], 0) << "blank, row " << y;
  }
}

TEST(ConsoleFont, MissingFileIsNamedAsUnreadable) {
  CellFont font;
  std::string why;
  EXPECT_FALSE(vexarun::LoadConsoleFont("/nonexistent/font.psf.gz", &font, &why));
  EXPECT_EQ(why, "cannot be read");
}

}  // namespace
