/*
 * Exercises ParseKeyScript through its public interface: what good scripts turn into, and the
 * exact message for bad ones. Expected codes are written as plain numbers rather than the key
 * constants, so a changed constant shows up as a failure.
 */
#include "platform/host/key_script.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<uint8_t>;

// Covers the named keys, quoted text, raw codes and poll lines in one script. Seven lines give
// five records, because the comment line and the empty line produce none.
TEST(KeyScript, TokensAndLines) {
  std::vector<host::KeyLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParseKeyScript(
      "; a comment line\n"
      "ENTER ESC BACKSPACE TAB SPACE   ; trailing comment\n"
      "\n"
      "HOME END LEFT RIGHT UP DOWN PGUP PGDN INS DEL F1 F10\n"
      "\"C:\\a b;c\" code:34 code:0 ext:13\r\n"
      "poll 12: ESC\n"
      "poll 13:\n",
      &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].codes, (Codes{13, 27, 8, 9, 32}));
  EXPECT_EQ(lines[0].poll, 0);
  EXPECT_EQ(lines[0].sourceLine, 2);
  EXPECT_EQ(lines[1].codes,
            (Codes{0, 71, 0, 79, 0, 75, 0, 77, 0, 72, 0, 80, 0, 73, 0, 81, 0, 82, 0, 83, 0, 59, 0, 68}));
  // The ';' inside the quotes is text, not a comment; code:34 adds the quote character, ext:13
  // becomes 0, 13, and the \r before the newline leaves no code.
  EXPECT_EQ(lines[2].codes, (Codes{'C', ':', '\\', 'a', ' ', 'b', ';', 'c', 34, 0, 0, 13}));
  EXPECT_EQ(lines[3].poll, 12);
  EXPECT_EQ(lines[3].codes, (Codes{27}));
  EXPECT_EQ(lines[4].poll, 13);
  EXPECT_TRUE(lines[4].codes.empty());
}

// The lower-case drive letter comes back in upper case, "empty" becomes disk 0, and diskDrive 0
// marks the ordinary line.
TEST(KeyScript, DiskLinesNameADriveAndADisk) {
  std::vector<host::KeyLine> lines;
  std::string error;
  ASSERT_TRUE(host::ParseKeyScript("disk a: 2   ; the second disk\n  disk B: empty\nENTER\n", &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].diskDrive, 'A');
  EXPECT_EQ(lines[0].disk, 2);
  EXPECT_TRUE(lines[0].codes.empty());
  EXPECT_EQ(lines[1].diskDrive, 'B');
  EXPECT_EQ(lines[1].disk, 0);
  EXPECT_EQ(lines[2].diskDrive, 0);
}

// The messages are compared whole, so rewording one in the parser means changing it here. The last
// two cases cover a poll count below an earlier one, with prompt lines between, and a count equal
// to it.
TEST(KeyScript, ErrorsNameTheLine) {
  const char* kDiskLine = "line 1: a disk line is disk X: N (the drive's N-th disk, from 1) or disk X: empty";
  const char* bad[][2] = {{"ENTER\nENTR\n", "line 2: unknown key 'ENTR'"},
                          {"code:256\n", "line 1: unknown key 'code:256'"},
                          {"\"open\n", "line 1: unterminated \"text\""},
                          {"poll x: ENTER\n", "line 1: a poll line needs a count of 1 or more: poll N:"},
                          {"poll 0: ENTER\n", "line 1: a poll line needs a count of 1 or more: poll N:"},
                          {"disk A: 0\n", kDiskLine},
                          {"disk A:2\n", kDiskLine},
                          {"disk 1: 2\n", kDiskLine},
                          {"disk A: 2 ENTER\n", kDiskLine},
                          {"ENTER\npoll 5:\nENTER\npoll 1: ESC\nENTER\n",
                           "line 4: poll 1: comes after poll 5: (line 2), and checks count from the run's start: "
                           "its check would have passed"},
                          {"poll 3:\npoll 3: ESC\n",
                           "line 2: poll 3: comes after poll 3: (line 1), and checks count from the run's start: "
                           "its check would have passed"}};
  for (auto& b : bad) {
    std::vector<host::KeyLine> lines;
    std::string error;
    EXPECT_FALSE(host::ParseKeyScript(b[0], &lines, &error)) << b[0];
    EXPECT_EQ(error, b[1]);
  }
}

}  // namespace
