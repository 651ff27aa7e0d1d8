#include "installer/free_space.h"

#include <gtest/gtest.h>

namespace {

struct Row {
  uint16_t spc, avail, bps;
  int32_t kb;
};

const Row kRows[] = {
    {1, 1, 512, 0},  // rounded down
    {1, 3, 512, 1},
    {4, 70, 512, 140},
    {1, 0, 512, 0},
    {4, 70, 0, 0},
    {64, 65535, 512, 2097120},          // just below 2^31 bytes
    {128, 32768, 512, 2097152},         // 2^31 bytes
    {128, 65535, 512, 4194240},
    {1, 1023, 65535, 65471},
    {65535, 65535, 3, 12582528},        // past 2^31 bytes, far below the cap
    {40000, 60001, 7, 16406523},
    {65535, 65535, 1024, 2147483647},   // 0xFFFE0001 KB: capped
    {65535, 65535, 65535, 2147483647},
    {32768, 65536 - 1, 1, 2097120},
    {65535, 32769, 1024, 2147483647},   // just above the cap
    {65535, 32768, 1024, 2147450880},   // the largest below the cap
};

TEST(FreeSpaceKb, TableOfDriveAnswers) {
  for (const Row& row : kRows) {
    DiskSpace space = {row.spc, row.avail, row.bps, 0};
    uint64_t exact = uint64_t{row.spc} * row.avail * row.bps / 1024;
    EXPECT_EQ(FreeSpaceKb(&space), row.kb)
        << row.spc << " x " << row.avail << " x " << row.bps << " (exact " << exact << ")";
    EXPECT_EQ(row.kb, exact > 2147483647 ? 2147483647 : static_cast<int32_t>(exact));
  }
}

// A drive that DOS reports at its largest may hold any product; below
// that, the figure is the drive's own.
TEST(SpaceSuffices, TheLargestReportIsNoLimit) {
  struct Case {
    int32_t freeKb, requiredKb;
    bool suffices;
  };
  const Case cases[] = {
      {140, 140, true},
      {140, 141, false},
      {140, 0, true},
      {kLargestReportedKb - 1, kLargestReportedKb, false},
      {kLargestReportedKb, kLargestReportedKb + 1, true},  // an 8 GB drive, a 3 GB product
      {kLargestReportedKb, 3 * 1024 * 1024, true},
      {kMaxFreeKb, kMaxFreeKb, true},
      {1048576, 3 * 1024 * 1024, false},  // a 1 GB drive, a 3 GB product
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpaceSuffices(c.freeKb, c.requiredKb), c.suffices) << c.freeKb << "K free, " << c.requiredKb << "K";
}

}  // namespace
