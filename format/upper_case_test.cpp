#include "format/upper_case.h"

#include <gtest/gtest.h>

namespace {

TEST(UpperCase, TouchesOnlyLowerCaseAsciiLetters) {
  for (int c = 0; c < 256; ++c) {
    int expected = c >= 'a' && c <= 'z' ? c - 32 : c;
    EXPECT_EQ(UpperCase(static_cast<uint8_t>(c)), expected) << c;
  }
}

}  // namespace
