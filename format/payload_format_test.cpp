// The layout's fields at their offsets, written and read back.
#include "format/payload_format.h"
#include "format/payload_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PayloadFormat, InstallHeaderFieldsStandAtTheirOffsets) {
  InstallHeader h = {kMagic1, kMagic2, -5, {}};
  std::strcpy(h.defaultDir, "C:\\VEXA");
  // The 0xEE fill exposes any byte the writer leaves out: the zeros behind the path, up to the
  // last byte, can only come from PutInstallHeader.
  Bytes b(kInstallHeaderSize, 0xEE);
  PutInstallHeader(b.data(), h);
  // -5 is stored as 0xFFFFFFFB, low byte first, and so reads FB FF FF FF.
  Bytes expected = {0x59, 0x19, 0x31, 0x64, 0xFB, 0xFF, 0xFF, 0xFF, 'C', ':', '\\', 'V', 'E', 'X', 'A', 0};
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), expected);
  EXPECT_EQ(b.back(), 0);
  EXPECT_TRUE(HasPayloadMagic(b.data()));
  InstallHeader back;
  // No NUL is left in the 80 bytes, so the string ends at the NUL the reader itself puts at index
  // 79, after 79 characters.
  std::memset(b.data() + kHeaderDefaultDir, 'X', kDefaultDirSize);
  ReadInstallHeader(b.data(), &back);
  EXPECT_EQ(back.requiredKb, -5);
  EXPECT_EQ(std::string(back.defaultDir), std::string(79, 'X'));
  b[kHeaderMagic2] ^= 1;
  EXPECT_FALSE(HasPayloadMagic(b.data()));
}

// The announcement counts only with its tag and a path that ends before
// defaultDir byte 72.
TEST(PayloadFormat, AnnouncementHonouredOnlyWithTheTagAndAShortPath) {
  struct Case {
    const char* what;
    size_t pathLength;
    bool tagged;
    bool honoured;
  };
  // pathLength is also the index of the path's NUL. PathLeavesAnnouncement looks at bytes 0 to 71,
  // so 71 is the last index it accepts.
  const Case kCases[] = {
      {"short path", 7, true, true},
      {"NUL at byte 71", 71, true, true},
      {"NUL at byte 72", 72, true, false},
      {"no tag", 7, false, false},
  };
  for (const Case& c : kCases) {
    Bytes b(kInstallHeaderSize, 0);
    std::memset(b.data() + kHeaderDefaultDir, 'D', c.pathLength);
    // The wrong tag differs from the right one in its last byte alone, so a comparison that
    // stopped early would fail here.
    if (c.tagged) PutAnnouncement(b.data(), 0x01020304);
    else std::memcpy(b.data() + kHeaderAnnouncement, "VXC0", 4);
    uint32_t length = 0;
    EXPECT_EQ(ReadAnnouncement(b.data(), &length), c.honoured) << c.what;
    if (c.honoured) {
      EXPECT_EQ(length, 0x01020304u) << c.what;
    }
  }
  Bytes b(kInstallHeaderSize, 0);
  PutAnnouncement(b.data(), 300);
  EXPECT_EQ(Bytes(b.begin() + 80, b.end()), (Bytes{'V', 'X', 'C', '1', 0x2C, 0x01, 0, 0}));
}

TEST(PayloadFormat, RecordFieldsStandAtTheirOffsets) {
  // 65536 is 0x00010000, with its one set bit in the third byte: a size cut to 16 bits would come
  // back as 0.
  FileRecord r = {65536, "README.TXT", kKindLzw, 0x5667, 0x1D17};
  Bytes b(kFileRecordSize, 0xEE);
  PutFileRecord(b.data(), r);
  Bytes expected = {0x00, 0x00, 0x01, 0x00, 'R', 'E', 'A', 'D', 'M', 'E', '.', 'T', 'X',
                    'T',  0,    0,    0,    1,   0x67, 0x56, 0x17, 0x1D};
  EXPECT_EQ(b, expected);
  FileRecord back;
  ReadFileRecordFields(b.data(), &back);
  EXPECT_NE(ClassifyRecord(back), RecordKind::kTerminator);
  EXPECT_EQ(back.size, 65536);
  EXPECT_STREQ(back.name, "README.TXT");
  EXPECT_EQ(back.time, 0x5667);
  EXPECT_EQ(back.date, 0x1D17);
  // The terminator: a record of kFileRecordSize zero bytes.
  FileRecord zeros;
  ReadFileRecordFields(Bytes(kFileRecordSize, 0).data(), &zeros);
  EXPECT_EQ(ClassifyRecord(zeros), RecordKind::kTerminator);
  // Every kind byte but 0 reads as LZW blocks.
  EXPECT_TRUE(IsStoredKind(0));
  // 2 is the folder kind, which IsStoredKind does not tell from LZW; IsFolderKind has to be asked
  // as well.
  for (int kind : {1, 2, 0x80, 0xFF}) EXPECT_FALSE(IsStoredKind(static_cast<uint8_t>(kind))) << kind;
}

}  // namespace
