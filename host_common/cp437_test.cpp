/*
 * Checks the byte-to-glyph direction of code page 437: chosen bytes against their UTF-8, wide and
 * ASCII forms, then all 256 for a missing glyph.
 */
#include "host_common/cp437.h"

#include <gtest/gtest.h>

namespace {

// The glyphs of colour text mode, control bytes and 127 included.
TEST(Cp437, EveryByteHasTheGlyphTextModeDraws) {
  struct Case {
    uint8_t byte;
    const char* utf8;
    wchar_t wide;
  } cases[] = {
      {0x00, " ", L' '},          {0x01, "\u263A", L'\u263A'}, {0x1F, "\u25BC", L'\u25BC'},
      {0x41, "A", L'A'},          {0x7E, "~", L'~'},           {0x7F, "\u2302", L'\u2302'},
      {0x82, "\u00E9", L'\u00E9'}, {0xB1, "\u2592", L'\u2592'}, {0xC9, "\u2554", L'\u2554'},
      {0xDB, "\u2588", L'\u2588'}, {0xE1, "\u00DF", L'\u00DF'}, {0xFF, "\u00A0", L'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::Cp437Glyph(c.byte), c.utf8) << int(c.byte);
    EXPECT_EQ(host::Cp437Wide(c.byte), c.wide) << int(c.byte);
  }
  // "?" is what a failed conversion leaves behind, so only the byte of '?' itself may give it.
  for (int c = 0; c < 256; ++c) {
    if (c != '?') {
      EXPECT_NE(host::Cp437Glyph(static_cast<uint8_t>(c)), "?") << c;
    }
  }
}

// Accented letters lose their accent (0x82 gives 'e'), while 0x01, 0xB1 and 0x7F have no
// one-character look-alike and give '?'.
TEST(Cp437, AsciiLookAlikes) {
  struct Case {
    uint8_t byte;
    char ascii;
  } cases[] = {{0x00, ' '}, {0x41, 'A'}, {0x7E, '~'}, {0x80, 'C'}, {0x82, 'e'}, {0x81, 'u'},
               {0xA5, 'N'}, {0x01, '?'}, {0xB1, '?'}, {0x7F, '?'}};
  for (const Case& c : cases) EXPECT_EQ(host::Cp437Ascii(c.byte), c.ascii) << int(c.byte);
}

}  // namespace
