// The FAT12 writer's limits: a disk filled to its last cluster or its last
// root entry is written, one more is refused, and so is a name that is no
// DOS name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/fat12_reader.h"
#include "tools/common/fat12_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Fat12Writer, AFullDiskFitsAndOneClusterMoreOrOneEntryMoreIsRefused) {
  const FloppyFormat& f = *FloppyFormatOf(360);
  Bytes full(FloppyClusters(f) * FloppyClusterBytes(f), 'x'), more(full.size() + 1, 'y');
  fat12::NewDisk disk;
  disk.format = &f;
  disk.files = {{"FULL.DAT", DosStamp{}, &full}};
  Bytes image;
  std::string why;
  ASSERT_TRUE(fat12::WriteImage(disk, &image, &why)) << why;
  fat12::Disk read;
  ASSERT_TRUE(fat12::ReadDisk(image.data(), image.size(), &read, &why)) << why;
  EXPECT_EQ(read.freeClusters, 0u);
  EXPECT_TRUE(fat12::FileBytes(image.data(), read, read.entries[0]) == full);

  disk.files = {{"MORE.DAT", DosStamp{}, &more}};
  EXPECT_FALSE(fat12::WriteImage(disk, &image, &why));
  EXPECT_EQ(why, "the files do not fit the disk's data area");
  Bytes one(1, 'o');
  std::vector<std::string> names;
  disk.files.clear();
  for (int i = 0; i < 112; ++i) names.push_back("F" + std::to_string(i));
  for (const std::string& n : names) disk.files.push_back({n, DosStamp{}, &one});
  EXPECT_TRUE(fat12::WriteImage(disk, &image, &why)) << why;
  disk.label = "ONE MORE";
  EXPECT_FALSE(fat12::WriteImage(disk, &image, &why));
  EXPECT_EQ(why, "the files do not fit the disk's root directory");
  disk.label.clear();
  disk.files = {{"TOOLONGNAME.TXT", DosStamp{}, &one}};
  EXPECT_FALSE(fat12::WriteImage(disk, &image, &why));
  disk.files = {{"A*.TXT", DosStamp{}, &one}};
  EXPECT_FALSE(fat12::WriteImage(disk, &image, &why));
}

}  // namespace
