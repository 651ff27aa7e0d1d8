// The free-space answer from a disk's sizes.
#include "platform/host/disk_space.h"

#include <gtest/gtest.h>

namespace {

// The total alone picks the cluster size. In the 2 GB case 4,194,304 sectors make 65,536 clusters
// of 64, one more than 16 bits hold, hence FFFFh; its 100 MB free are 3,200 clusters of 32 KB.
TEST(DiskSpace, TheSmallestClusterThatCountsTheDiskInSixteenBits) {
  struct Case {
    unsigned long long available, total;
    uint16_t sectorsPerCluster, availableClusters, totalClusters;
  } cases[] = {
      {0, 0, 1, 0, 0},
      {1023, 512ull * 0xFFFF, 1, 1, 0xFFFF},                 // a cluster counts whole
      {0, 512ull * 0x10000, 2, 0, 0x8000},                   // one more sector: clusters of two
      {100ull << 20, 2ull << 30, 64, 3200, 0xFFFF},          // 2 GB: 32 KB clusters, capped
      {5ull << 30, 100ull << 30, 64, 0xFFFF, 0xFFFF},        // larger: both capped
      {720ull * 1024, 1440ull * 1024, 1, 1440, 2880},        // a floppy's sizes
  };
  for (const Case& c : cases) {
    // Names the sizes in a failure, since all cases share these checks.
    SCOPED_TRACE(std::to_string(c.available) + " of " + std::to_string(c.total));
    DiskSpace s = host::DiskSpaceOfBytes(c.available, c.total);
    EXPECT_EQ(s.sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(s.bytesPerSector, 512);
    EXPECT_EQ(s.availableClusters, c.availableClusters);
    EXPECT_EQ(s.totalClusters, c.totalClusters);
  }
}

TEST(DiskSpace, AFixedAnswerWinsAndAMissingFolderIsNoDrive) {
  std::map<char, DiskSpace> fixed = {{'C', DiskSpace{8, 1000, 512, 2000}}};
  // This folder does not exist, so the numbers for C can come from the map only.
  DiskSpace c = host::DriveDiskSpace(fixed, 'C', "/nonexistent/vexa");
  EXPECT_EQ(c.sectorsPerCluster, 8);
  EXPECT_EQ(c.availableClusters, 1000);
  EXPECT_EQ(c.totalClusters, 2000);
  // D is not in the map, so statvfs is asked and fails.
  EXPECT_EQ(host::DriveDiskSpace(fixed, 'D', "/nonexistent/vexa").sectorsPerCluster, 0xFFFF);
  // The root's sizes differ between machines, so only the invalid mark is ruled out.
  EXPECT_NE(host::DriveDiskSpace(fixed, 'D', "/").sectorsPerCluster, 0xFFFF);
}

}  // namespace
