// The payload's rules over memory: where the payload stands, what a record
// is and when it is damaged, the announced length.
#include "format/payload_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The 13-byte name field of name, NUL-padded.
Bytes NameField(const std::string& name) {
  Bytes field(kNameSize, 0);
  // The copy stops at 13 bytes, so a name of 13 or more characters fills the field and leaves no
  // NUL in it.
  std::memcpy(field.data(), name.data(), name.size() < kNameSize ? name.size() : size_t{kNameSize});
  return field;
}

// One rule for a record's name, shared by the installer and the tools: what
// vexapack build writes, and nothing else.
TEST(PayloadRules, RecordNames) {
  struct Case {
    Bytes name;
    bool sound;
  } cases[] = {
      {NameField("README.TXT"), true},     {NameField("A"), true},
      {NameField("A.B"), true},            {NameField("12345678.123"), true},
      {NameField("!#$%&'()-.@^_"), false}, {NameField("!#$%&'()"), true},
      {NameField("-@^_`{}~.!#$"), true},
      {NameField("..."), false},           {NameField(""), false},
      {NameField("."), false},             {NameField(".."), false},
      {NameField("A\\B"), false},        {NameField("A/B"), false},
      {NameField("C:A"), false},           {Bytes(13, 'A'), false},
      {NameField("ABCDEFGH.TXTX"), false},  // 13 characters: no NUL
      {NameField("A*.TXT"), false},        {NameField("A?.TXT"), false},
      {NameField(" "), false},             {NameField("A .TXT"), false},
      {NameField("RAND.BINX"), false},     {NameField("ABCDEFGHI"), false},
      {NameField("a.txt"), false},         {NameField("Readme.TXT"), false},
      {NameField("\xE9T\xE9.TXT"), false}, {NameField("A\x7F.TXT"), false},
      {NameField("A\x01.TXT"), false},    {NameField("A."), false},
      {NameField("A.B.C"), false},         {NameField("A+B"), false},
      // Device names, whatever the extension.
      {NameField("CON"), false},           {NameField("NUL.TXT"), false},
      {NameField("AUX."), false},          {NameField("CLOCK$"), false},
      {NameField("COM1.EXE"), false},      {NameField("LPT9.TXT"), false},
      {NameField("CONS.TXT"), true},       {NameField("COM10"), true},
      {NameField("NULL"), true},           {NameField("X.CON"), true},
  };
  for (const Case& c : cases) {
    char name[13];
    for (int i = 0; i < 13; ++i) name[i] = static_cast<char>(c.name[i]);
    // The message is built with an explicit length because a field without NUL would otherwise be
    // read past its end.
    EXPECT_EQ(IsRecordName(name), c.sound) << std::string(name, 13);
  }
}

// A configuration program is an .EXE or a .COM by name; an .EXE starts
// only with MZ or ZM.
TEST(PayloadRules, ConfigurationPrograms) {
  for (const char* name : {"CONFIG.EXE", "SETUP.COM", "A.EXE"}) EXPECT_TRUE(IsProgramName(name)) << name;
  // COM1.COM has the right ending but is a device name, so IsRecordName refuses it before the
  // extension is looked at.
  for (const char* name : {"SETUP.BAT", "CONFIG", "CONFIG.EX", "config.exe", "..\\A.EXE", "EXE", ".EXE", "COM1.COM"})
    EXPECT_FALSE(IsProgramName(name)) << name;
  const uint8_t mz[] = {'M', 'Z'}, zm[] = {'Z', 'M'}, text[] = {'@', 'E'};
  EXPECT_TRUE(IsStartableProgram("A.EXE", mz, 2));
  EXPECT_TRUE(IsStartableProgram("A.EXE", zm, 2));
  EXPECT_FALSE(IsStartableProgram("A.EXE", text, 2));
  // The two bytes at mz are right, but only one counts as read: the count is tested before the
  // signature.
  EXPECT_FALSE(IsStartableProgram("A.EXE", mz, 1));
  EXPECT_TRUE(IsStartableProgram("A.COM", text, 2));
  // A .COM has no signature, so the answer comes from the name and neither the bytes nor the count
  // matter.
  EXPECT_TRUE(IsStartableProgram("A.COM", text, 0));
}

// Bytes 80-87 of a plain header are NUL: a damaged tag is damage, a long
// path or an announcement owns them.
TEST(PayloadRules, ThePlainHeadersTailIsNul) {
  Bytes h(kInstallHeaderSize, 0);
  std::memcpy(&h[kHeaderDefaultDir], "C:\\VEXA", 7);
  EXPECT_EQ(CheckPlainTail(h.data()), AnnouncementFault::kNone);
  PutAnnouncement(h.data(), 500);
  EXPECT_EQ(CheckPlainTail(h.data()), AnnouncementFault::kNone);
  // Bits 0 to 31 fall in the tag, 32 to 63 in the length. Bit 13 is mask 0x20 in byte 81 and turns
  // 'X' into 'x': no announcement is read, and the bytes that are not NUL count as damage. A flip
  // in the length leaves the announcement standing, so CheckPlainTail does not notice it.
  for (int bit = 0; bit < 64; ++bit) {
    Bytes flipped = h;
    flipped[kHeaderAnnouncement + bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    uint32_t length;
    bool stillAnnounced = ReadAnnouncement(flipped.data(), &length);
    EXPECT_EQ(CheckPlainTail(flipped.data()) == AnnouncementFault::kDamagedTag, !stillAnnounced) << bit;
  }
  Bytes longPath(kInstallHeaderSize, 0);
  // 79 characters put the NUL at defaultDir byte 79, so header bytes 80 to 86 hold path text,
  // which must not be taken for a damaged tag.
  std::memset(&longPath[kHeaderDefaultDir], 'D', kDefaultDirSize - 1);
  EXPECT_EQ(CheckPlainTail(longPath.data()), AnnouncementFault::kNone);
}

// The folder kind is asked before the size, so an empty folder record does not end the payload. A
// negative size still makes a file here; CheckFileRecord is what refuses it.
TEST(PayloadRules, RecordsByTheirSizeAndKind) {
  struct Case {
    int32_t size;
    uint8_t kind;
    RecordKind expected;
  } cases[] = {
      {0, kKindStored, RecordKind::kTerminator}, {0, kKindLzw, RecordKind::kTerminator},
      {0, 0xFF, RecordKind::kTerminator},        {0, kKindFolder, RecordKind::kFolder},
      {5, kKindFolder, RecordKind::kFolder},     {-1, kKindFolder, RecordKind::kFolder},
      {1, kKindStored, RecordKind::kFile},       {-1, kKindLzw, RecordKind::kFile},
  };
  for (const Case& c : cases) {
    FileRecord r = {c.size, "A.TXT", c.kind, 0, 0};
    EXPECT_EQ(ClassifyRecord(r), c.expected) << c.size << " " << int{c.kind};
  }
}

TEST(PayloadRules, FileAndFolderRecordFaults) {
  FileRecord r = {10, "A.TXT", kKindStored, 0, 0};
  EXPECT_EQ(CheckFileRecord(r), RecordFault::kNone);
  r.size = -1;
  EXPECT_EQ(CheckFileRecord(r), RecordFault::kNegativeSize);
  // The size stays -1 from here on, so the next two results also show that the name is judged
  // before the size.
  std::memset(r.name, 'A', kNameSize);
  EXPECT_EQ(CheckFileRecord(r), RecordFault::kNameWithoutNul);
  // This puts a NUL at byte 2 while the bytes behind it stay 'A'. The field now has its NUL, so
  // the fault moves from the missing NUL to the name itself.
  std::strcpy(r.name, "..");
  EXPECT_EQ(CheckFileRecord(r), RecordFault::kNameNotDos);
  EXPECT_EQ(CheckFolderRecord(3, "BIN"), RecordFault::kNone);
  EXPECT_EQ(CheckFolderRecord(1, "\\"), RecordFault::kNone);
  EXPECT_EQ(CheckFolderRecord(0, ""), RecordFault::kFolderSize);
  // 65 is one more than kFolderPathMax. The path would also fail as a component longer than 8.3
  // allows, but the size is checked first.
  EXPECT_EQ(CheckFolderRecord(65, std::string(65, 'A').c_str()), RecordFault::kFolderSize);
  EXPECT_EQ(CheckFolderRecord(5, "..\\AB"), RecordFault::kFolderPath);
}

TEST(PayloadRules, ThePayloadIsFoundInsideItsArea) {
  // The relocation count stays 0, so P is 28 and the install header takes bytes 28 to 115, inside
  // an area that ends at 128. Each later case spoils one thing, so the fault it gets has one
  // cause.
  Bytes exe(200, 0);
  exe[0] = 'M';
  exe[1] = 'Z';
  PutLe16(&exe[kMzRelocationOffset], kMzHeaderSize);
  PutLe16(&exe[kMzHeaderParagraphs], 8);  // the header ends at 128
  PutLe16(&exe[kMzHeaderSize + kHeaderMagic1], kMagic1);
  PutLe16(&exe[kMzHeaderSize + kHeaderMagic2], kMagic2);
  MzLayout mz;
  EXPECT_EQ(FindPayload(exe.data(), 200, &mz), PayloadFault::kNone);
  EXPECT_EQ(mz.payloadOffset, uint32_t{kMzHeaderSize});
  // The file now ends at 115, before the MZ header does, and sets the area's end: 115 - 28 leaves
  // 87 bytes, one too few.
  EXPECT_EQ(FindPayload(exe.data(), kMzHeaderSize + kInstallHeaderSize - 1, &mz), PayloadFault::kNoRoom);
  Bytes narrow = exe;
  // Here the MZ header sets the limit although the file has 200 bytes: 112 - 28 leaves 84.
  PutLe16(&narrow[kMzHeaderParagraphs], 7);  // 112: the header does not fit
  EXPECT_EQ(FindPayload(narrow.data(), 200, &mz), PayloadFault::kNoRoom);
  Bytes inside = exe;
  // P becomes 20, inside the fixed 28 bytes. That is tested before the room and the magic words.
  PutLe16(&inside[kMzRelocationOffset], 20);
  EXPECT_EQ(FindPayload(inside.data(), 200, &mz), PayloadFault::kRelocationsInside);
  Bytes magic = exe;
  magic[kMzHeaderSize] ^= 1;
  EXPECT_EQ(FindPayload(magic.data(), 200, &mz), PayloadFault::kBadMagic);
  // One byte short of the fixed header, the file is refused before its layout is read, so mz keeps
  // the values of the call before.
  EXPECT_EQ(FindPayload(exe.data(), 27, &mz), PayloadFault::kNotMz);
  // This changes exe itself and not a copy, so it has to stay the last case.
  exe[0] = 'Z';
  EXPECT_EQ(FindPayload(exe.data(), 200, &mz), PayloadFault::kNotMz);
}

TEST(PayloadRules, TheAnnouncedLengthLiesInTheArea) {
  // 88 + 22 = 110 bytes, a payload without files. Placed at 28 it ends at 138, exactly the area's
  // end, which is still sound.
  const uint32_t least = kInstallHeaderSize + kFileRecordSize;
  EXPECT_EQ(CheckAnnouncedLength(least, 28, 28 + least), AnnouncementFault::kNone);
  EXPECT_EQ(CheckAnnouncedLength(least - 1, 28, 1000), AnnouncementFault::kTooShort);
  EXPECT_EQ(CheckAnnouncedLength(least + 1, 28, 28 + least), AnnouncementFault::kPastArea);
  // Added to 28 in 32 bits, this length would wrap to 12 and seem to fit. The check compares it
  // with the room left, 1000 - 28 = 972, and so cannot overflow.
  EXPECT_EQ(CheckAnnouncedLength(0xFFFFFFF0u, 28, 1000), AnnouncementFault::kPastArea);
}

}  // namespace
