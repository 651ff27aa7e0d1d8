/*
 * Judges a byte by scanning the list up to its terminator.
 */
#include "format/path_chars.h"

const char kForbiddenPathChars[] = "*?;<>[]\"+=";

bool IsForbiddenPathChar(uint8_t c) {
  for (const char* p = kForbiddenPathChars; *p; ++p)
    if (static_cast<uint8_t>(*p) == c) return true;
  return false;
}
