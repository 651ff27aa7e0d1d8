#include "host_common/cp437.h"

#include <iconv.h>
#include <locale.h>

#include <array>
#include <map>
#include <cstring>
#include <cwchar>

#include "host_common/utf8.h"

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

// One conversion of the bytes in into the code set of cd; empty when it
// fails.
std::string Convert(iconv_t cd, const char* in, size_t inLeft) {
  char buf[16];
  char* inp = const_cast<char*>(in);
  char* outp = buf;
  size_t outLeft = sizeof buf;
  if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
    return "";
  return std::string(buf, outp);
}

struct Glyphs {
  std::array<std::string, 256> utf8;
  std::array<wchar_t, 256> wide;
  std::array<char, 256> ascii;
};

// The ASCII look-alike of a UTF-8 glyph by the conversion's
// transliteration, which follows the character type of the locale: a
// UTF-8 one, whatever the program's locale is.
char AsciiLookAlike(iconv_t cd, const std::string& utf8) {
  std::string out = Convert(cd, utf8.data(), utf8.size());
  return out.size() == 1 && out[0] >= 0x20 && out[0] < 0x7F ? out[0] : '?';
}

// Each byte's code point (UTF-32, in the machine's order, as wchar_t is)
// by the system's CP437 table or the glyph table above, then its UTF-8.
Glyphs MakeGlyphs() {
  Glyphs g;
  iconv_t fromCp437 = iconv_open("WCHAR_T", "CP437");
  iconv_t toUtf8 = iconv_open("UTF-8", "WCHAR_T");
  locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  locale_t before = utf8Locale ? uselocale(utf8Locale) : static_cast<locale_t>(0);
  iconv_t toAscii = iconv_open("ASCII//TRANSLIT", "UTF-8");
  for (int c = 0; c < 256; ++c) {
    wchar_t wide = L'?';
    if (c < 32) {
      wide = static_cast<wchar_t>(kControlGlyphs[c]);
    } else if (c == 127) {
      wide = static_cast<wchar_t>(kHouse);
    } else {
      char in = static_cast<char>(c);
      std::string out = Convert(fromCp437, &in, 1);
      if (out.size() == sizeof(wchar_t)) std::memcpy(&wide, out.data(), sizeof wide);
    }
    std::string utf8 = Convert(toUtf8, reinterpret_cast<const char*>(&wide), sizeof wide);
    g.wide[c] = utf8.empty() ? L'?' : wide;
    g.utf8[c] = utf8.empty() ? "?" : utf8;
    g.ascii[c] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : c == 0 ? ' ' : AsciiLookAlike(toAscii, g.utf8[c]);
  }
  if (utf8Locale) {
    uselocale(before);
    freelocale(utf8Locale);
  }
  for (iconv_t cd : {fromCp437, toUtf8, toAscii})
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return g;
}

const Glyphs& AllGlyphs() {
  static const Glyphs glyphs = MakeGlyphs();
  return glyphs;
}

// The bytes from 127 up by their glyphs; below 127 a character is its byte.
const std::map<wchar_t, uint8_t>& BytesByGlyph() {
  static const std::map<wchar_t, uint8_t> bytes = [] {
    std::map<wchar_t, uint8_t> m;
    for (int c = 255; c >= 127; --c) m[AllGlyphs().wide[c]] = static_cast<uint8_t>(c);
    return m;
  }();
  return bytes;
}

}  // namespace

int Cp437FromChar(wchar_t ch) {
  if (ch >= 0 && ch < 128) return static_cast<int>(ch);
  auto it = BytesByGlyph().find(ch);
  return it == BytesByGlyph().end() ? -1 : it->second;
}

int Cp437FromUtf8(const std::string& utf8, size_t* at) {
  size_t n = Utf8Length(utf8, *at);
  if (n == 0) return -1;
  int c = Cp437FromChar(static_cast<wchar_t>(Utf8CodePoint(utf8, *at, n)));
  if (c >= 0) *at += n;
  return c;
}

const std::string& Cp437Glyph(uint8_t c) { return AllGlyphs().utf8[c]; }
wchar_t Cp437Wide(uint8_t c) { return AllGlyphs().wide[c]; }
char Cp437Ascii(uint8_t c) { return AllGlyphs().ascii[c]; }

}  // namespace host
