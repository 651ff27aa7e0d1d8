// Upper-casing as DOS does it for names and paths: only the ASCII letters
// change. The one place for it in the installer, the host engine and the
// tools.
#ifndef VEXA_FORMAT_UPPER_CASE_H
#define VEXA_FORMAT_UPPER_CASE_H

#include <stdint.h>

// a to z become A to Z; every other byte value stays unchanged.
inline uint8_t UpperCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
}

inline char UpperCase(char c) { return static_cast<char>(UpperCase(static_cast<uint8_t>(c))); }

#endif
