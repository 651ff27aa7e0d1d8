// The console's writing rules, on the host's screen model.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/host_machine.h"

namespace {

class TextConsole : public ::testing::Test {
 protected:
  host::Machine machine;
  host::Binding bound{machine};
  void SetUp() override {
    host::Config cfg;
    cfg.startAttribute = 0x9E;  // blink set: the console clears it
    cfg.startColumn = 10;
    cfg.startRow = 4;
    ASSERT_TRUE(machine.Start(cfg, nullptr));
  }
};

TEST_F(TextConsole, StartsAtTheSystemCursorWithItsAttributeBlinkCleared) {
  EXPECT_EQ(CursorX(), 10);
  EXPECT_EQ(CursorY(), 4);
  WriteChar('A');
  EXPECT_EQ(machine.screen.Cell(10, 4), 0x1E41);
}

TEST_F(TextConsole, WrapAdvanceZeroStaysOnTheBottomRow) {
  SetWrapAdvance(0);
  MoveCursor(1, 25);
  for (int i = 0; i < 80; ++i) WriteChar('x');
  EXPECT_EQ(CursorX(), 1);
  EXPECT_EQ(CursorY(), 25);
  EXPECT_EQ(machine.screen.RowText(25), std::string(80, 'x'));
  EXPECT_EQ(machine.screen.RowText(24), std::string(80, ' '));
}

TEST_F(TextConsole, LineFeedOnTheBottomRowScrollsAtOnce) {
  SetWindow(11, 3, 20, 5);
  SetAttribute(0x1E);
  WriteText("top\r\n");
  MoveCursor(4, 3);
  WriteText("\n");
  EXPECT_EQ(machine.screen.RowText(3, 11, 20), "          ");
  EXPECT_EQ(machine.screen.Cell(11, 5), 0x1E20);  // the new row in the current attribute
  EXPECT_EQ(CursorX(), 4);
  EXPECT_EQ(CursorY(), 3);
  EXPECT_EQ(machine.screen.CharAt(10, 3), ' ');  // outside the window untouched
}

TEST_F(TextConsole, WrapAdvanceOneScrollsAtTheBottomRightCorner) {
  MoveCursor(80, 25);
  WriteChar('z');
  EXPECT_EQ(machine.screen.CharAt(80, 24), 'z');
  EXPECT_EQ(CursorX(), 1);
  EXPECT_EQ(CursorY(), 25);
}

TEST_F(TextConsole, ControlBytes) {
  SetWindow(5, 5, 30, 10);
  WriteText("ab\b\bc");  // backspace stops at the left edge, erases nothing
  EXPECT_EQ(machine.screen.RowText(5, 5, 6), "cb");
  WriteText("\b\b\b\n");
  EXPECT_EQ(CursorX(), 1);
  EXPECT_EQ(CursorY(), 2);
  WriteText("\t\x0b\x0c");  // drawn as glyphs
  EXPECT_EQ(machine.screen.RowText(6, 5, 7), "\t\x0b\x0c");
  WriteChar(7);
  EXPECT_EQ(machine.events.back().kind, host::Event::kBell);
}

TEST_F(TextConsole, WindowAndCursorTargetsOutsideAreIgnored) {
  SetWindow(16, 6, 65, 20);
  EXPECT_EQ(CursorX(), 1);
  const int16_t bad[][4] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {10, 1, 9, 25}, {1, 5, 80, 4}, {1, 1, 80, 26}};
  for (auto& w : bad) SetWindow(w[0], w[1], w[2], w[3]);
  MoveCursor(50, 15);
  EXPECT_EQ(CursorX(), 50);
  MoveCursor(51, 15);
  MoveCursor(1, 16);
  MoveCursor(0, 1);
  EXPECT_EQ(CursorX(), 50);
  EXPECT_EQ(CursorY(), 15);
  ClearWindow();
  EXPECT_EQ(CursorX(), 1);
  EXPECT_EQ(CursorY(), 1);
}

TEST_F(TextConsole, FormatsStringsAndSignedNumbers) {
  MoveCursor(1, 1);
  WriteFormatted("%s=%ld,%ld,%ld;%x%", "kb", int32_t{640}, int32_t{0}, int32_t{-2147483647 - 1});
  EXPECT_EQ(machine.screen.RowText(1, 1, 25), "kb=640,0,-2147483648;%x% ");
}

TEST_F(TextConsole, MoveRectCopiesOverlappingRectangles) {
  for (int row = 1; row <= 4; ++row) {
    MoveCursor(1, static_cast<int16_t>(row));
    WriteText(row == 1 ? "abcd" : row == 2 ? "efgh" : row == 3 ? "ijkl" : "mnop");
  }
  MoveRect(1, 2, 4, 4, 1, 1);  // up one row
  EXPECT_EQ(machine.screen.RowText(1, 1, 4), "efgh");
  EXPECT_EQ(machine.screen.RowText(3, 1, 4), "mnop");
  EXPECT_EQ(machine.screen.RowText(4, 1, 4), "mnop");  // source outside the target keeps it
  MoveRect(1, 1, 3, 1, 2, 1);  // right one column
  EXPECT_EQ(machine.screen.RowText(1, 1, 4), "eefg");
  MoveRect(1, 1, 4, 2, 2, 2);  // down and right
  EXPECT_EQ(machine.screen.RowText(2, 2, 5), "eefg");
  EXPECT_EQ(machine.screen.RowText(3, 2, 5), "ijkl");
  MoveRect(1, 1, 4, 1, 78, 1);  // destination leaves the screen: nothing
  EXPECT_EQ(machine.screen.RowText(1, 77, 80), "    ");
}

}  // namespace
