#include "format/path_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathChars, ExactlyTheTenForbiddenCharacters) {
  const std::string forbidden = "*?;<>[]\"+=";
  EXPECT_EQ(std::string(kForbiddenPathChars), forbidden);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(IsForbiddenPathChar(static_cast<uint8_t>(c)),
              c != 0 && forbidden.find(static_cast<char>(c)) != std::string::npos)
        << c;
}

TEST(PathChars, UpperCaseTouchesOnlyLowerCaseAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
    EXPECT_EQ(UpperCase(static_cast<uint8_t>(c)), expected) << c;
  }
}

}  // namespace
