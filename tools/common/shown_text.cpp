#include "tools/common/shown_text.h"

#include <cstdio>

namespace shown_text {

std::string Shown(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    shown += c < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return shown;
}

}  // namespace shown_text
