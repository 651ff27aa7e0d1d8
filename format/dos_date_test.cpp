/*
 * Packs calendar moments into DOS stamps and unpacks the same stamps, comparing both the raw words
 * and the fields that come back. The round trip can lose detail, so the input and the expected
 * result are separate columns.
 */
#include "format/dos_date.h"

#include <gtest/gtest.h>

namespace {

// In the first row 10 << 11 | 51 << 5 | 15 / 2 is 0x5667, and second 15 comes back as 14.
TEST(DosDate, PackedAndUnpacked) {
  struct Case {
    DosDateTime in;
    uint16_t time, date;
    DosDateTime out;
  } cases[] = {
      {{1994, 8, 23, 10, 51, 15}, 0x5667, 0x1D17, {1994, 8, 23, 10, 51, 14}},
      {{1980, 1, 1, 0, 0, 0}, 0, 0x21, {1980, 1, 1, 0, 0, 0}},
      {{2107, 12, 31, 23, 59, 59}, 0xBF7D, 0xFF9F, {2107, 12, 31, 23, 59, 58}},
      {{1979, 12, 31, 23, 59, 59}, 0, 0x21, {1980, 1, 1, 0, 0, 0}},
      {{2108, 1, 1, 0, 0, 0}, 0xBF7D, 0xFF9F, {2107, 12, 31, 23, 59, 58}},
  };
  for (const Case& c : cases) {
    DosStamp s = PackDosStamp(c.in);
    EXPECT_EQ(s.time, c.time) << c.in.year;
    EXPECT_EQ(s.date, c.date) << c.in.year;
    DosDateTime back = UnpackDosStamp(s);
    EXPECT_EQ(back.year, c.out.year);
    EXPECT_EQ(back.month, c.out.month);
    EXPECT_EQ(back.day, c.out.day);
    EXPECT_EQ(back.hour, c.out.hour);
    EXPECT_EQ(back.minute, c.out.minute);
    EXPECT_EQ(back.second, c.out.second);
  }
}

}  // namespace
