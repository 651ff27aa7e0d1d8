// Byte counts for people, as the manual, the messages and the progress
// line write them.
#ifndef VEXA_TOOLS_COMMON_GROUPED_NUMBER_H
#define VEXA_TOOLS_COMMON_GROUPED_NUMBER_H

#include <cstdint>
#include <string>

namespace grouped_number {

// n in decimal with a comma between groups of three digits: 1,457,664.
inline std::string Grouped(uintmax_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// "1 file", "2 files": n and the noun, plural unless n is 1.
inline std::string Counted(uintmax_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace grouped_number

#endif
