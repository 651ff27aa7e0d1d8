/*
 * Answers lookups of code page 437 characters from one table of 256 entries, built at the first
 * lookup. The entries below 32 and entry 127 come from constants, the others from iconv. Each wide
 * character is decoded from the UTF-8 string of the same entry, so both forms show the same glyph.
 */
#include "platform/host/cp437.h"

#include <iconv.h>

#include <array>
#include <cwchar>

namespace host {
namespace {

// The conversion maps bytes below 32 and 127 to control codes, while the
// video hardware draws glyphs for them; these are the glyphs it draws.
const char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
const char32_t kHouse = 0x2302;

// Three bytes at most, which covers code points up to FFFFh: 263Ah becomes E2 98 BA.
std::string Utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// Decodes the first character only; an empty string, a cut-off sequence or a lead byte of four
// gives '?'.
char32_t FromUtf8(const std::string& s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return U'?';
  if (b(0) < 0x80) return b(0);
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3)
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return U'?';
}

struct Glyphs {
  std::array<std::string, 256> utf8;
  std::array<wchar_t, 256> wide;
};

Glyphs MakeGlyphs() {
  Glyphs g;
  iconv_t cd = iconv_open("UTF-8", "CP437");
  for (int c = 0; c < 256; ++c) {
    std::string out;
    if (c < 32) {
      out = Utf8(kControlGlyphs[c]);
    } else if (c == 127) {
      out = Utf8(kHouse);
    } else if (cd != reinterpret_cast<iconv_t>(-1)) {
      char in = static_cast<char>(c);
      char buf[8];
      char* inp = &in;
      char* outp = buf;
      size_t inLeft = 1, outLeft = sizeof buf;
      // iconv moves outp behind the last byte it wrote, so buf up to outp is the converted
      // character.
      if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1))
        out.assign(buf, outp);
    }
    // Reached with nothing when the converter did not open or refused the byte; no entry is left
    // empty.
    if (out.empty()) out = "?";
    g.utf8[c] = out;
    g.wide[c] = static_cast<wchar_t>(FromUtf8(out));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return g;
}

const Glyphs& AllGlyphs() {
  static const Glyphs glyphs = MakeGlyphs();
  return glyphs;
}

}  // namespace

// The reference points into the static table and stays good after the call.
const std::string& Cp437Glyph(uint8_t c) { return AllGlyphs().utf8[c]; }
wchar_t Cp437Wide(uint8_t c) { return AllGlyphs().wide[c]; }

}  // namespace host
