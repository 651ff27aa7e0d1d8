// A sized drive's room on memory: writes that grow a file take whole
// clusters and come short when none are left, deletes give them back.
#include <gtest/gtest.h>

#include "platform/host/drive_room.h"

namespace {

TEST(DriveRoom, WritesTakeWholeClustersAndComeShortWhenTheDiskIsFull) {
  const DiskSpace space{2, 3, 512, 10};  // 3 free clusters of 1,024 bytes
  struct Case {
    uint64_t size, pos;
    uint16_t count, fit;
  } cases[] = {
      {0, 0, 3072, 3072},      // exactly the room
      {0, 0, 3073, 3072},      // a byte more
      {1000, 1000, 3072, 3072},  // the last cluster's rest, then three more
      {5000, 0, 4000, 4000},   // within the file: no room needed
      {0, 4096, 10, 0},        // a hole past the room
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.pos) + " " + std::to_string(c.count));
    EXPECT_EQ(host::BytesThatFit(space, c.size, c.pos, c.count), c.fit);
  }
  DiskSpace s = space;
  host::Resize(&s, 0, 1025);
  EXPECT_EQ(s.availableClusters, 1);
  host::Resize(&s, 1025, 0);
  EXPECT_EQ(s.availableClusters, 3);
  host::Resize(&s, 0, 100000);
  EXPECT_EQ(s.availableClusters, 0) << "never below none";
}

}  // namespace
