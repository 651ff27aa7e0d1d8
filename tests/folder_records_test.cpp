// Folder records in the install run on the host engine: the folders made
// and the files in them, the list, Esc between records, and hostile folder
// records, each failed without anything made outside the destination.
#include "installer/folder_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pack/mz_header.h"
#include "platform/host/key_script.h"
#include "tests/test_machine.h"
#include "tools/vexapack/payload_walk.h"

namespace {

using namespace testing_support;

const char kToCopy[] = "ENTER\nENTER\nENTER\n";

pack::PayloadFile File(const std::string& name, uint32_t seed) { return DatedFile(name, Text(100 + seed, seed)); }

std::string Contents(uint32_t seed) {
  Bytes b = Text(100 + seed, seed);
  return std::string(b.begin(), b.end());
}

// The window's rows 5 to 11 when the run pauses after "Done.".
std::vector<std::string> ListAtDone(InstallRig* m, const std::string& keys, int* code) {
  std::vector<std::string> window = testing_support::WindowAtDone(m, keys, code);
  std::vector<std::string> rows;
  if (window.size() == 15) rows.assign(window.begin() + 4, window.begin() + 11);
  // The list ends at the blank row above "Done.".
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].empty()) rows.resize(i);
  return rows;
}

TEST(FolderRecords, FilesGoIntoTheFoldersMadeFromTheOutermostInwards) {
  pack::Payload p;
  p.files = {File("README.TXT", 1), FolderRecord("SOUND"), File("SB.DRV", 2), FolderRecord("DRIVERS\\SB16"),
             File("SB16.DRV", 3), FolderRecord("\\"), File("LAST.TXT", 4), FolderRecord("DRIVERS")};
  InstallRig m = MakeInstallRig(Installer(p), "");
  // An existing component is entered, not made again.
  std::filesystem::create_directories(m.c + "/VEXA/DRIVERS");
  int code;
  std::vector<std::string> rows = ListAtDone(&m, std::string(kToCopy) + "ESC\n", &code);
  EXPECT_EQ(code, 0);
  // Eight lines: the first two have scrolled away.
  EXPECT_EQ(rows, (std::vector<std::string>{"  SB.DRV [ok]", "  DRIVERS\\SB16\\ [ok]",
                                            "  SB16.DRV [ok]", "  \\ [ok]", "  LAST.TXT [ok]", "  DRIVERS\\ [ok]"}));
  EXPECT_EQ(Tree(m.c), (std::map<std::string, std::string>{
                           {"VEXA/", ""},
                           {"VEXA/README.TXT", Contents(1)},
                           {"VEXA/SOUND/", ""},
                           {"VEXA/SOUND/SB.DRV", Contents(2)},
                           {"VEXA/DRIVERS/", ""},
                           {"VEXA/DRIVERS/SB16/", ""},
                           {"VEXA/DRIVERS/SB16/SB16.DRV", Contents(3)},
                           {"VEXA/LAST.TXT", Contents(4)},
                       }));
  // The destination stays the current directory.
  EXPECT_EQ(m.host->drives.CurrentDirectory('C'), "\\VEXA");
  EXPECT_EQ(m.host->files.OpenHandles(), 0);
}

TEST(FolderRecords, EscBetweenTwoRecordsStopsAfterAFolderRecord) {
  pack::Payload p;
  p.files = {File("A.TXT", 1), FolderRecord("SUB"), File("B.TXT", 2)};
  InstallRig m = MakeInstallRig(Installer(p), std::string(kToCopy) + "poll 2: ESC\n");
  EXPECT_EQ(testing_support::RunInstaller(&m), 0);
  EXPECT_EQ(Tree(m.c), (std::map<std::string, std::string>{
                           {"VEXA/", ""}, {"VEXA/A.TXT", Contents(1)}, {"VEXA/SUB/", ""}}));
  EXPECT_EQ(m.host->drives.CurrentDirectory('C'), "\\VEXA");
}

TEST(FolderRecords, AFolderThatCannotBeMadeFailsItsFilesAndTheNextFolderWorks) {
  pack::Payload p;
  p.files = {FolderRecord("DATA\\MAPS"), File("MAP1.DAT", 1), FolderRecord("SOUND"), File("SB.DRV", 2)};
  InstallRig m = MakeInstallRig(Installer(p), "");
  // A file named DATA stands where the folder would be made.
  std::filesystem::create_directories(m.c + "/VEXA");
  WriteFile(m.c + "/VEXA/DATA", Bytes{1, 2, 3});
  int code;
  std::vector<std::string> rows = ListAtDone(&m, std::string(kToCopy) + "ENTER\n", &code);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(rows, (std::vector<std::string>{"  DATA\\MAPS\\ [failed]", "  MAP1.DAT [failed]", "  SOUND\\ [ok]",
                                            "  SB.DRV [ok]"}));
  EXPECT_EQ(Tree(m.c), (std::map<std::string, std::string>{{"VEXA/", ""},
                                                           {"VEXA/DATA", std::string("\x01\x02\x03", 3)},
                                                           {"VEXA/SOUND/", ""},
                                                           {"VEXA/SOUND/SB.DRV", Contents(2)}}));
}

// DOS keeps a directory's path from the root to 64 characters: below
// C:\GAMES\VEXADEMO (15 of them) a folder path of 48 fits, one of 49 is
// failed before anything of it is made, and so is one of 64 (the longest a
// folder record holds), which DOS would refuse part of the way down.
TEST(FolderRecords, AFolderPastDosPathLimitIsFailedWithNothingOfItMade) {
  std::string fits = NestedFolderPath("FITS", 4, "ABCDEFG"), past = NestedFolderPath("PAST", 5),
              longest = NestedFolderPath("LONG", 6, "ABCDE");
  ASSERT_EQ(fits.size(), 48u);
  ASSERT_EQ(past.size(), 49u);
  ASSERT_EQ(longest.size(), 64u);
  pack::Payload p;
  p.defaultDir = "C:\\GAMES\\VEXADEMO";
  p.files = {FolderRecord(fits), File("A.TXT", 1), FolderRecord(past), File("B.TXT", 2), FolderRecord(longest),
             File("C.TXT", 3),  FolderRecord("\\"), File("D.TXT", 4)};
  InstallRig m = MakeInstallRig(Installer(p), "");
  int code;
  std::vector<std::string> rows = ListAtDone(&m, std::string(kToCopy) + "ENTER\n", &code);
  EXPECT_EQ(code, 4);
  // The list's last six lines; a path too long for the window shows its end.
  auto line = [](const std::string& path) { return "  ..." + path.substr(path.size() - 34) + "\\"; };
  EXPECT_EQ(rows, (std::vector<std::string>{line(past) + " [failed]", "  B.TXT [failed]",
                                            line(longest) + " [failed]", "  C.TXT [failed]", "  \\ [ok]",
                                            "  D.TXT [ok]"}));
  std::string made = "GAMES/VEXADEMO/" + fits;
  for (char& c : made)
    if (c == '\\') c = '/';
  std::map<std::string, std::string> tree = Tree(m.c);
  EXPECT_EQ(tree[made + "/A.TXT"], Contents(1));
  EXPECT_EQ(tree["GAMES/VEXADEMO/D.TXT"], Contents(4));
  for (const auto& entry : tree) {
    EXPECT_NE(entry.first.rfind("GAMES/VEXADEMO/PAST", 0), 0u) << entry.first;
    EXPECT_NE(entry.first.rfind("GAMES/VEXADEMO/LONG", 0), 0u) << entry.first;
  }
}

struct Hostile {
  const char* what;
  std::string data;
  std::string line;  // as listed, the " [failed]" left out
  bool sizeFault;    // verify names the record, else its path
};

const Hostile kHostile[] = {
    {"parent", "..", "  ..\\", false},
    {"dot", "A\\.\\B", "  A\\.\\B\\", false},
    {"drive", "C:X", "  C:X\\", false},
    {"absolute", "\\ABS", "  \\ABS\\", false},
    {"two backslashes", "A\\\\B", "  A\\\\B\\", false},
    {"device name", "SOUND\\AUX", "  SOUND\\AUX\\", false},
    {"device name with an extension", "NUL.TXT", "  NUL.TXT\\", false},
    {"without the final component", "SOUND\\", "  SOUND\\\\", false},
    {"component too long", "DRIVERS\\SOUNDBLASTER", "  DRIVERS\\SOUNDBLASTER\\", false},
    {"a NUL inside", std::string("SO\0ND", 5), "  SO?ND\\", false},
    {"a control code", "SO\rND", "  SO?ND\\", false},
    {"n = 0", "", "  \\", true},
    {"n = 65", std::string("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\AB"),
     // The first 64 bytes, their end behind "..." so that the line fits the window.
     "  ...DEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\A\\", true},
};

TEST(FolderRecords, HostileRecordsFailTheirFilesAndMakeNothingOutsideTheDestination) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.what);
    pack::Payload p;
    p.files = {File("A.TXT", 1), FolderRecord(h.data), File("B.TXT", 2), File("C.TXT", 3)};
    pack::Layout layout;
    Bytes exe;
    std::string error;
    ASSERT_TRUE(pack::WidenMzHeader(StubExe(), pack::EncodePayload(p, &layout), &exe, &error)) << error;
    InstallRig m = MakeInstallRig(exe, "");
    std::map<std::string, std::string> driveA = Tree(m.a);
    int code;
    std::vector<std::string> rows = ListAtDone(&m, std::string(kToCopy) + "ENTER\n", &code);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(rows, (std::vector<std::string>{"  A.TXT [ok]", h.line + " [failed]", "  B.TXT [failed]",
                                              "  C.TXT [failed]"}));
    EXPECT_EQ(Tree(m.c), (std::map<std::string, std::string>{{"VEXA/", ""}, {"VEXA/A.TXT", Contents(1)}}));
    EXPECT_EQ(Tree(m.a), driveA);
    EXPECT_EQ(m.host->drives.CurrentDirectory('C'), "\\VEXA");
    // vexapack verify names the record (its size) or its path.
    vexapack::Walked w = vexapack::WalkInstaller(exe);
    ASSERT_TRUE(w.damaged);
    size_t record = ReadMzLayout(exe.data()).payloadOffset + layout.recordOffsets[1];
    EXPECT_EQ(w.damageOffset, h.sizeFault ? record : record + kFileRecordSize) << w.damage;
  }
}

}  // namespace
