// The FAT12 reader on disks the writer made: every format read back whole,
// and every kind of damage the reader tells from a sound disk.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "format/little_endian.h"
#include "tools/common/fat12_reader.h"
#include "tools/common/fat12_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fat12::PutFat12;

// The i / 251 term keeps the pattern from repeating every 256 bytes. Bytes 1024 apart differ by 4
// or 5, so clusters read back in the wrong order show up.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed + i / 251);
  return b;
}

// The disk's file list points at the byte vectors in this same object, so a Fixture is used where
// it was built; a copy's list would still point into the first one. The three sizes cover a chain
// of several clusters, no chain at all and a single byte.
struct Fixture {
  Bytes big = Pattern(5000, 1), empty, small = Pattern(1, 9);
  fat12::NewDisk disk;
  explicit Fixture(int kb) {
    disk.format = FloppyFormatOf(kb);
    disk.label = "VEXA DEMO";
    disk.serial = 0x1234ABCD;
    disk.labelStamp = DosStamp{0x5A21, 0x1D17};
    disk.files = {{"INSTALL.EXE", DosStamp{0x1000, 0x2000}, &big},
                  {"LICENCE", DosStamp{0x0001, 0x0021}, &empty},
                  {"A.B", DosStamp{0x0002, 0x0022}, &small}};
  }
};

TEST(Fat12Reader, EveryFormatReadsBackWithItsFilesLabelAndFreeSpace) {
  for (const FloppyFormat& f : kFloppyFormats) {
    SCOPED_TRACE(f.kb);
    Fixture x(f.kb);
    Bytes image;
    std::string why;
    ASSERT_TRUE(fat12::WriteImage(x.disk, &image, &why)) << why;
    ASSERT_EQ(image.size(), static_cast<size_t>(f.kb) * 1024);
    EXPECT_EQ(image[510], 0x55);
    EXPECT_EQ(image[511], 0xAA);
    EXPECT_EQ(Le32(image.data() + 39), 0x1234ABCDu);
    fat12::Disk disk;
    ASSERT_TRUE(fat12::ReadDisk(image.data(), image.size(), &disk, &why)) << why;
    EXPECT_EQ(disk.label, "VEXA DEMO");
    EXPECT_EQ(disk.clusters, FloppyClusters(f));
    uint32_t clusterBytes = FloppyClusterBytes(f);
    // The 5000-byte file rounded up, plus one cluster for the 1-byte file; the empty file takes
    // none. Clusters of 1024 bytes give 5 + 1 = 6.
    uint32_t taken = (5000 + clusterBytes - 1) / clusterBytes + 1;
    EXPECT_EQ(disk.freeClusters, disk.clusters - taken);
    ASSERT_EQ(disk.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const fat12::NewFile& want = x.disk.files[i];
      EXPECT_EQ(disk.entries[i].path, want.dosName);
      EXPECT_FALSE(disk.entries[i].folder);
      EXPECT_EQ(disk.entries[i].stamp.date, want.stamp.date);
      EXPECT_EQ(disk.entries[i].stamp.time, want.stamp.time);
      EXPECT_TRUE(fat12::FileBytes(image.data(), disk, disk.entries[i]) == *want.bytes) << want.dosName;
    }
    // The second image goes into a fresh vector, so equality shows that the output depends on the
    // description of the disk alone.
    Bytes again;
    ASSERT_TRUE(fat12::WriteImage(x.disk, &again, &why));
    EXPECT_TRUE(again == image) << "the same disk gave other bytes";
  }
}

// A sound 720 KB disk (INSTALL.EXE in clusters 2-6, LICENCE empty, A.B in
// cluster 7) and a folder written by hand into it, then damaged each way.
TEST(Fat12Reader, RefusesEachKindOfDamage) {
  Fixture x(720);
  Bytes sound;
  std::string why;
  ASSERT_TRUE(fat12::WriteImage(x.disk, &sound, &why)) << why;
  const FloppyFormat& f = *x.disk.format;
  uint8_t* fat = sound.data() + 512;
  // The root directory follows the boot sector and both copies of the FAT. The label takes its
  // entry 0 and the files entries 1 to 3, which is why SUB goes into entry 4 and the cases below
  // find A.B at 3 * 32.
  size_t rootAt = 512 * (1 + 2 * f.sectorsPerFat);
  size_t dataAt = 512 * FloppySystemSectors(f);
  // SUB in cluster 8 holding ".", ".." and NOTE.TXT (1 byte, cluster 9).
  uint8_t* sub = sound.data() + rootAt + 4 * 32;
  std::memcpy(sub, "SUB        ", 11);
  sub[11] = 0x10;
  PutLe16(sub + 26, 8);
  PutFat12(fat, 8, 0xFFF);
  // Cluster 8 is the seventh of the data area, since numbering starts at 2, hence 6 * 1024.
  uint8_t* folder = sound.data() + dataAt + 6 * 1024;
  std::memcpy(folder, ".          ", 11);
  folder[11] = 0x10;
  std::memcpy(folder + 32, "..         ", 11);
  folder[43] = 0x10;
  std::memcpy(folder + 64, "NOTE    TXT", 11);
  PutLe16(folder + 64 + 26, 9);
  PutLe32(folder + 64 + 28, 1);
  // Like the link for cluster 8, this goes into the first copy of the FAT, the one the reader
  // follows.
  PutFat12(fat, 9, 0xFFF);
  fat12::Disk disk;
  // The disk with the added folder must read as sound first, so that each refusal below comes from
  // its own damage.
  ASSERT_TRUE(fat12::ReadDisk(sound.data(), sound.size(), &disk, &why)) << why;
  ASSERT_EQ(disk.entries.size(), 5u);
  EXPECT_TRUE(disk.entries[3].folder);
  EXPECT_EQ(disk.entries[4].path, "SUB\\NOTE.TXT");

  // The numbers sit just past a limit. INSTALL.EXE owns five clusters, 5120 bytes, so a size of
  // 5121 needs a sixth and 4000 needs only four. Linking cluster 6 back to 2 closes its chain into
  // a loop. The 70000 sectors do not fit 16 bits, so that case clears the short count and uses the
  // long one. The last case turns NOTE.TXT into a folder starting at SUB's own cluster, which must
  // be refused as shared rather than descended into.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    // The beginning of the expected message; the loop compares only that many characters, so a
    // case may leave out the tail, such as the cluster count after "not a FAT12 disk".
    std::string fault;
  } cases[] = {
      {"the boot sector overwritten", [](Bytes& b) { std::memset(b.data(), 0xAB, 512); },
       "no FAT parameter block in its boot sector"},
      {"cut", [](Bytes& b) { b.resize(b.size() - 1); }, "cut short: its parameter block counts 737280 bytes"},
      {"a FAT16 count of clusters", [](Bytes& b) { PutLe16(b.data() + 19, 0); PutLe32(b.data() + 32, 70000); b.resize(70000 * 512); },
       "not a FAT12 disk"},
      {"a chain into a free cluster", [&](Bytes& b) { PutFat12(b.data() + 512, 4, 0); }, "INSTALL.EXE: its clusters run into a free cluster"},
      {"a chain off the disk", [&](Bytes& b) { PutFat12(b.data() + 512, 4, 0xFF0); }, "INSTALL.EXE: its clusters leave the disk"},
      {"a chain into a bad cluster", [&](Bytes& b) { PutFat12(b.data() + 512, 4, 0xFF7); }, "INSTALL.EXE: its clusters run into a bad cluster"},
      {"two files in one cluster", [&](Bytes& b) { PutLe16(b.data() + rootAt + 3 * 32 + 26, 6); },
       "A.B: shares cluster 6 with another file or folder"},
      {"a chain that loops", [&](Bytes& b) { PutFat12(b.data() + 512, 6, 2); }, "INSTALL.EXE: shares cluster 2"},
      {"a size past the chain", [&](Bytes& b) { PutLe32(b.data() + rootAt + 32 + 28, 5121); },
       "INSTALL.EXE: its clusters end before its size"},
      {"a chain past the size", [&](Bytes& b) { PutLe32(b.data() + rootAt + 32 + 28, 4000); },
       "INSTALL.EXE: has more clusters than its size takes"},
      {"a folder's file damaged", [&](Bytes& b) { PutFat12(b.data() + 512, 9, 0); }, "SUB\\NOTE.TXT: its clusters run into a free cluster"},
      {"a slash in a name", [&](Bytes& b) { b[rootAt + 3 * 32] = '/'; }, "/.B: not a name a FAT directory holds"},
      {"a folder that holds itself", [&](Bytes& b) { PutLe16(b.data() + dataAt + 6 * 1024 + 64 + 26, 8); b[dataAt + 6 * 1024 + 64 + 11] = 0x10; },
       "SUB\\NOTE.TXT: shares cluster 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages its own copy, so no damage carries over to the next.
    Bytes damaged = sound;
    c.damage(damaged);
    fat12::Disk read;
    EXPECT_FALSE(fat12::ReadDisk(damaged.data(), damaged.size(), &read, &why));
    EXPECT_EQ(why.substr(0, c.fault.size()), c.fault);
  }
}

}  // namespace
