/*
 * Runs ParseNumber over a table of words and limits, and checks the result, the value and the
 * exact message of each. The rows cover signs, empty text, stray blanks and letters, and numbers
 * beyond the limits or beyond int64_t.
 */
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseNumber, TheWholeWordInRangeOrAReasonNamingIt) {
  struct Case {
    const char* text;
    int64_t min, max;
    bool ok;
    int64_t value;
    const char* why;
  } cases[] = {
      {"0", 0, 9, true, 0, ""},
      {"640", 0, 2147483647, true, 640, ""},
      {"+7", 0, 9, true, 7, ""},
      {"-3", -5, 5, true, -3, ""},
      {"", 0, 9, false, 0, "'' is not a number"},
      {"abc", 0, 9, false, 0, "'abc' is not a number"},
      {"12k", 0, 99, false, 0, "'12k' is not a number"},
      {" 1", 0, 9, false, 0, "' 1' is not a number"},
      {"1 ", 0, 9, false, 0, "'1 ' is not a number"},
      {"0x10", 0, 99, false, 0, "'0x10' is not a number"},
      {"+", 0, 9, false, 0, "'+' is not a number"},
      {"10", 0, 9, false, 0, "'10' is out of range (0 to 9)"},
      {"-1", 0, 9, false, 0, "'-1' is out of range (0 to 9)"},
      {"99999999999999999999", 0, 9, false, 0, "'99999999999999999999' is out of range (0 to 9)"},
  };
  for (const Case& c : cases) {
    // A value that no row expects, so a success that fails to store its number is noticed.
    int64_t value = -99;
    std::string why;
    EXPECT_EQ(command_line::ParseNumber(c.text, c.min, c.max, &value, &why), c.ok) << c.text;
    // After a failure the value is left unchecked, since it may or may not have been written. The
    // reason is compared in both cases and has to stay empty on success.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(why, c.why) << c.text;
  }
}

}  // namespace
