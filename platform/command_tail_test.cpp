/*
 * Runs a table of tails through the splitter, checking each count and any first argument.
 */
#include "platform/command_tail.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandTail, SplitsAtBlanksAndTabs) {
  struct Case {
    const char* tail;
    int count;
    const char* first;
  } cases[] = {{"", 1, nullptr}, {"   ", 1, nullptr}, {" \t ", 1, nullptr},
               {"x", 2, "x"},    {"  /S  C:\\", 3, "/S"}};
  for (const Case& c : cases) {
    // The splitter writes into its input, so each literal is copied first.
    std::string tail = c.tail;
    const char* args[8] = {"A:\\INSTALL.EXE"};
    EXPECT_EQ(SplitCommandTail(&tail[0], args, 8), c.count) << '"' << c.tail << '"';
    if (c.first) {
      EXPECT_STREQ(args[1], c.first);
    }
  }
}
