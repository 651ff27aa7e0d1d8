// Images as host-engine drives: their files written out, and the room of a
// drive that holds one image taken from it.
#include "tools/vexarun/disk_image_drive.h"

#include <gtest/gtest.h>

#include "tests/test_machine.h"
#include "tools/common/fat12_writer.h"

namespace {

using testing_support::Bytes;

TEST(DiskImageDrive, ADriveOfOneImageHasItsRoomAndASetOfImagesHasNone) {
  std::string dir = testing_support::ScratchDir();
  const Bytes user = testing_support::Text(3000, 5);
  auto image = [&](const std::string& name, int kb) {
    fat12::NewDisk disk;
    disk.format = FloppyFormatOf(kb);
    disk.files = {{"USER.TXT", DosStamp{0x5000, 0x2A21}, &user}};
    Bytes bytes;
    std::string why;
    EXPECT_TRUE(fat12::WriteImage(disk, &bytes, &why)) << why;
    testing_support::WriteFile(dir + "/" + name, bytes);
    return dir + "/" + name;
  };
  host::Config cfg;
  cfg.drives['C'] = image("C.IMG", 720);
  cfg.drives['D'] = image("D.IMG", 360);
  cfg.diskFree['D'] = DiskSpace{1, 7, 512, 9};  // --disk-free's figures stand
  cfg.disks['A'] = {image("D1.IMG", 360), image("D2.IMG", 1440)};
  cfg.drives['A'] = cfg.disks['A'][0];
  vexarun::UnpackedImages unpacked;
  std::string error;
  ASSERT_TRUE(vexarun::UnpackImages(&cfg, &unpacked, &error)) << error;

  EXPECT_TRUE(testing_support::ReadFile(cfg.drives['C'] + "/USER.TXT") == user);
  EXPECT_TRUE(testing_support::ReadFile(cfg.disks['A'][1] + "/USER.TXT") == user);
  EXPECT_EQ(cfg.sizedDrives, (std::set<char>{'C', 'D'}));
  // 720 KB: 713 clusters of 1,024 bytes, three of them USER.TXT's.
  const DiskSpace& c = cfg.diskFree['C'];
  EXPECT_EQ(c.sectorsPerCluster, 2);
  EXPECT_EQ(c.bytesPerSector, 512);
  EXPECT_EQ(c.totalClusters, 713);
  EXPECT_EQ(c.availableClusters, 710);
  EXPECT_EQ(cfg.diskFree['D'].availableClusters, 7);
  EXPECT_EQ(cfg.diskFree.count('A'), 0u);
}

}  // namespace
