/*
 * Copies each well-formed UTF-8 character as it stands and writes other bytes and control codes as
 * hex escapes, for a whole text or line by line.
 */
#include "tools/common/shown_text.h"

#include <cstdio>

#include "host_common/utf8.h"

namespace shown_text {

std::string Shown(const std::string& text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t n = host::Utf8Length(text, at);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
      ++at;
    } else {
      shown.append(text, at, n);
      at += n;
    }
  }
  return shown;
}

std::string ShownLines(const std::string& text) {
  std::string shown;
  // The loop admits at == size: for "a\n" the second pass, at 2, takes an empty rest and adds no
  // break.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    shown += Shown(text.substr(at, end - at));
    if (end < text.size()) shown += '\n';
    at = end + 1;
  }
  return shown;
}

bool ShowsAsItIs(const std::string& text) { return Shown(text) == text; }

}  // namespace shown_text
