// The diagonal wipe on the host screen, inspected between its steps.
#include "screen/wipe.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/host/host_machine.h"

namespace {

class Wipe : public ::testing::Test {
 protected:
  host::Machine machine;
  host::Binding bound{machine};
  void SetUp() override {
    host::Config cfg;
    cfg.startAttribute = 0x07;
    ASSERT_TRUE(machine.Start(cfg, nullptr));
    // Whatever the screen held before: a pattern of row numbers.
    for (int16_t y = 1; y <= 25; ++y) {
      MoveCursor(1, y);
      SetAttribute(0x70);
      for (int16_t x = 1; x < 80; ++x) WriteChar(static_cast<uint8_t>('A' + y));
    }
    SetWrapAdvance(0);
  }
};

TEST_F(Wipe, WritesEveryCellOnceInStepOrderWithoutScrolling) {
  // Between steps the attribute is changed to the number of the next step,
  // so that each cell's attribute at the end names the step that wrote it
  // last; and the cells filled at each pause are checked against the front.
  int step = 1;
  int wrongFront = 0;
  std::vector<uint16_t> pauses;
  SetAttribute(static_cast<uint8_t>(step));
  machine.hooks.onPause = [&](uint16_t ms) {
    pauses.push_back(ms);
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) {
        bool filled = machine.screen.CharAt(x, y) == 177;
        if (filled != (x + y - 1 <= step) && ++wrongFront <= 3)
          ADD_FAILURE() << "after step " << step << " cell (" << x << ", " << y << ") "
                        << (filled ? "filled" : "not filled");
      }
    ++step;
    SetAttribute(static_cast<uint8_t>(step));
  };
  DiagonalWipe(0x3200 | 177);  // only the low byte is written
  EXPECT_EQ(wrongFront, 0);
  int wrongStep = 0;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      if ((machine.screen.CharAt(x, y) != 177 || machine.screen.AttrAt(x, y) != x + y - 1) && ++wrongStep <= 3)
        ADD_FAILURE() << "cell (" << x << ", " << y << ") holds " << int(machine.screen.CharAt(x, y))
                      << " from step " << int(machine.screen.AttrAt(x, y));
  EXPECT_EQ(pauses, std::vector<uint16_t>(104, 10));
  EXPECT_EQ(CursorX(), 1);
  EXPECT_EQ(CursorY(), 25);
}

TEST_F(Wipe, LeavesOnlyTheCharacterInTheCurrentAttributeAndRecordsOnlyPauses) {
  SetAttribute(0x07);
  DiagonalWipe(' ');
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(machine.screen.RowText(y), std::string(80, ' ')) << y;
  int other = 0;
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) other += machine.screen.AttrAt(x, y) != 0x07;
  EXPECT_EQ(other, 0);
  ASSERT_EQ(machine.events.size(), 104u);
  for (const host::Event& e : machine.events) {
    EXPECT_EQ(e.kind, host::Event::kPause);
    EXPECT_EQ(e.value, 10);
  }
  // The hardware cursor once synced stands at (1, 25) too.
  SetCursorShape(kCursorNormal);
  EXPECT_EQ(machine.screen.CursorColumn(), 1);
  EXPECT_EQ(machine.screen.CursorRow(), 25);
}

}  // namespace
