// The volume set's fields at their offsets, and when volume 1's
// announcement counts.
#include "format/volume_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The zero fill supplies the path's NUL, and the checksum announcement carries the length 1000
// that the first test reads back.
Bytes HeaderWithPath(size_t pathLength) {
  Bytes h(kInstallHeaderSize, 0);
  for (size_t i = 0; i < pathLength; ++i) h[kHeaderDefaultDir + i] = 'D';
  PutAnnouncement(h.data(), 1000);
  return h;
}

TEST(VolumeFormat, SetAnnouncementStandsAtItsOffsetsAndReadsBack) {
  Bytes h = HeaderWithPath(46);
  VolumeSet set = {0x11223344u, 5, 4, "SETUP", 123456};
  PutSetAnnouncement(h.data(), set);
  EXPECT_EQ(std::string(h.begin() + 56, h.begin() + 60), "VXS1");
  EXPECT_EQ(Le32(h.data() + 60), 0x11223344u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 68)), "SETUP");
  EXPECT_EQ(h[73], 0);
  EXPECT_EQ(Le32(h.data() + 76), 123456u);
  uint32_t length = 0;
  ASSERT_TRUE(ReadAnnouncement(h.data(), &length)) << "the checksum announcement stays";
  EXPECT_EQ(length, 1000u);
  VolumeSet back;
  ASSERT_TRUE(ReadSetAnnouncement(h.data(), &back));
  EXPECT_EQ(back.identity, set.identity);
  EXPECT_EQ(back.volumes, 5);
  EXPECT_EQ(back.disks, 4);
  EXPECT_STREQ(back.baseName, "SETUP");
  EXPECT_EQ(back.firstBytes, 123456u);
  EXPECT_EQ(CheckVolumeSet(back, 200000), SetFault::kNone);
}

// A path of 47 characters leaves index 47 for its NUL and the set still counts; one of 48 fills
// that byte too, and the set is refused.
TEST(VolumeFormat, SetAnnouncementCountsOnlyWithChecksumsTagAndShortPath) {
  VolumeSet set = {1, 2, 1, "INSTALL", 100};
  struct Case {
    const char* what;
    size_t pathLength;
    bool checksums;
    bool tagged;
    bool honoured;
  } cases[] = {
      {"a 46-character path", 46, true, true, true},
      {"a 47-character path ends at byte 47", 47, true, true, true},
      {"a path into the set's bytes", 48, true, true, false},
      {"no checksum announcement", 20, false, true, false},
      {"no tag", 20, true, false, false},
  };
  for (const Case& c : cases) {
    Bytes h = HeaderWithPath(c.pathLength);
    if (c.tagged) PutSetAnnouncement(h.data(), set);
    // The path goes in again after the set, so that where the two overlap the header holds the
    // path's bytes.
    for (size_t i = 0; i < c.pathLength; ++i) h[kHeaderDefaultDir + i] = 'D';
    if (!c.checksums) std::memset(h.data() + kHeaderAnnouncement, 0, 8);
    VolumeSet back;
    EXPECT_EQ(ReadSetAnnouncement(h.data(), &back), c.honoured) << c.what;
  }
}

// The one rule of plausibility; the same damaged announcements before the
// installer and the tools are in tests/set_announcement_test.cpp.
TEST(VolumeFormat, ASetIsPlausibleByItsCountsNameAndLength) {
  struct Case {
    const char* what;
    VolumeSet set;
    uint32_t length;
    SetFault fault;
  } cases[] = {
      {"sound", {1, 3, 2, "INSTALL", 1000}, 3000, SetFault::kNone},
      {"999 volumes", {1, 999, 999, "A", 1000}, 3000, SetFault::kNone},
      {"1,000 volumes", {1, 1000, 1, "INSTALL", 1000}, 3000, SetFault::kVolumeCount},
      {"more disks than volumes", {1, 3, 4, "INSTALL", 1000}, 3000, SetFault::kDiskCount},
      {"a dot in the base name", {1, 3, 2, "IN.ST", 1000}, 3000, SetFault::kBaseName},
      {"a blank in the base name", {1, 3, 2, "IN ST", 1000}, 3000, SetFault::kBaseName},
      {"a device's base name", {1, 3, 2, "LPT1", 1000}, 3000, SetFault::kBaseName},
      {"volume 1 shorter than the header", {1, 3, 2, "INSTALL", 87}, 3000, SetFault::kFirstVolume},
      {"volume 1 holds L and all of a table, volume 3 no byte", {1, 3, 2, "INSTALL", 1000 + kMaxFileTableBytes - 1},
       1000, SetFault::kLength},
      {"volume 1 holds L and nearly all of a table", {1, 3, 2, "INSTALL", 1000 + kMaxFileTableBytes - 2}, 1000,
       SetFault::kNone},
      {"a length near 4 GiB", {1, 3, 2, "INSTALL", 0xFFFFFF00u}, 0xFFFFFFF0u, SetFault::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckVolumeSet(c.set, c.length), c.fault) << c.what;
}

TEST(VolumeFormat, VolumeHeaderStandsAtItsOffsets) {
  VolumeHeader v = {0xCAFEF00Du, 3, 2, 1457644, 0x01020304u};
  // The 0xEE fill makes a byte that PutVolumeHeader leaves unwritten show up in the comparison.
  Bytes b(kVolumeHeaderSize, 0xEE);
  PutVolumeHeader(b.data(), v);
  // Low byte first: 1457644 is 0x163DEC, so it stands as EC 3D 16 00.
  Bytes expected = {'V', 'X', 'V', '1', 0x0D, 0xF0, 0xFE, 0xCA, 3, 0, 2, 0, 0xEC, 0x3D, 0x16, 0, 4, 3, 2, 1};
  EXPECT_EQ(b, expected);
  VolumeHeader back;
  ASSERT_TRUE(ReadVolumeHeader(b.data(), &back));
  EXPECT_EQ(back.number, 3);
  EXPECT_EQ(back.disk, 2);
  EXPECT_EQ(back.bytes, 1457644u);
  b[0] = 'X';
  EXPECT_FALSE(ReadVolumeHeader(b.data(), &back));
}

TEST(VolumeFormat, VolumeFilesAreNamedAfterTheBaseName) {
  // Eight characters, a dot, three digits and the NUL make 13, which "LONGBASE.042" fills; the
  // returned 11 leaves the NUL out.
  char name[13];
  EXPECT_EQ(VolumeFileName("INSTALL", 2, name), 11);
  EXPECT_STREQ(name, "INSTALL.002");
  VolumeFileName("A", 999, name);
  EXPECT_STREQ(name, "A.999");
  VolumeFileName("LONGBASE", 42, name);
  EXPECT_STREQ(name, "LONGBASE.042");
}

}  // namespace
