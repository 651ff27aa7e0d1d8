// Whether a copy of a user's image may go back over it, decided on memory:
// a sound disk of the same size that still holds what was there.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tools/common/fat12_writer.h"
#include "tools/vexarun/image_copy.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a 360K image, 368,640 bytes, in which each named file holds the same 3000 bytes. The data
// is static because the disk description keeps only a pointer to it.
Bytes Disk(const std::vector<std::string>& names) {
  static const Bytes data(3000, 'u');
  fat12::NewDisk disk;
  disk.format = FloppyFormatOf(360);
  for (const std::string& name : names) disk.files.push_back({name, DosStamp{}, &data});
  Bytes image;
  std::string why;
  EXPECT_TRUE(fat12::WriteImage(disk, &image, &why)) << why;
  return image;
}

TEST(ImageCopy, OnlyASoundCopyThatKeepsWhatWasThereGoesBack) {
  const Bytes before = Disk({"USER.TXT"});
  // The root directory follows the boot sector and two FATs of two sectors each: 512 * 5 = 2560.
  const size_t rootAt = 512 * (1 + 2 * 2);
  // 0xE5 as an entry's first byte marks it deleted in FAT. The last case zeroes the 12 bits of
  // cluster 2's entry, byte 3 of the FAT and the low half of byte 4, so the chain breaks at its
  // first cluster.
  struct Case {
    const char* what;
    std::function<Bytes()> after;
    std::string fault;  // empty: it may go back
  } cases[] = {
      {"the same", [&] { return before; }, ""},
      {"a file more", [] { return Disk({"USER.TXT", "NEW.TXT"}); }, ""},
      {"grown", [&] { Bytes b = before; b.resize(b.size() + 512); return b; },
       "it changed size from 368,640 to 369,152 bytes"},
      {"the boot sector overwritten", [&] { Bytes b = before; std::memset(b.data(), 'P', 512); return b; },
       "its file system is damaged: no FAT parameter block in its boot sector"},
      {"the user's file deleted", [&] { Bytes b = before; b[rootAt] = 0xE5; return b; }, "USER.TXT is gone from it"},
      {"the user's file's chain broken", [&] { Bytes b = before; b[512 + 3] = 0; b[512 + 4] &= 0xF0; return b; },
       "its file system is damaged: USER.TXT: its clusters run into a free cluster"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(vexarun::SoundAfterRun(before, c.after(), &why), c.fault.empty());
    EXPECT_EQ(why, c.fault);
  }
}

}  // namespace
