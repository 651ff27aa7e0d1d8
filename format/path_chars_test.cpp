#include "format/path_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte value is judged: exactly these ten are forbidden.
TEST(PathChars, ExactlyTheTenForbiddenCharacters) {
  const std::string forbidden = "*?;<>[]\"+=";
  // The count is taken separately from the comparison with the list, so it also holds the list
  // itself to ten distinct characters.
  int count = 0;
  for (int c = 0; c < 256; ++c) count += IsForbiddenPathChar(static_cast<uint8_t>(c)) ? 1 : 0;
  EXPECT_EQ(count, 10);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(IsForbiddenPathChar(static_cast<uint8_t>(c)),
              c != 0 && forbidden.find(static_cast<char>(c)) != std::string::npos)
        << c;
}

}  // namespace
