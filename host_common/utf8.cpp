/*
 * Checks, decodes and encodes one UTF-8 character at a time; Utf8CodePoint tests nothing itself
 * and relies on a length that Utf8Length has found.
 */
#include "host_common/utf8.h"

namespace host {

size_t Utf8Length(const std::string& text, size_t at) {
  if (at >= text.size()) return 0;
  unsigned char lead = static_cast<unsigned char>(text[at]);
  // The lead byte's high bits give the length; a continuation byte, 0x80 to 0xBF, matches no
  // pattern and gives 0.
  size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  char32_t cp = Utf8CodePoint(text, at, n);
  // The least code point that needs n bytes: C0 80 decodes to 0, below 0x80, so it is refused as
  // overlong.
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

char32_t Utf8CodePoint(const std::string& text, size_t at, size_t n) {
  // Indexed by n, the mask strips the length marker: E2 82 AC gives 2, then 0x82, then 0x20AC.
  static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = static_cast<unsigned char>(text[at]) & kLeadBits[n];
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return cp;
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Six bits go into each byte after the lead: U+1F600 becomes F0 9F 98 80.
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace host
