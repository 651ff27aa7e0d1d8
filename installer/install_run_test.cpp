// The install run end to end on the host emulation: the argument check, the
// frame, the copy phase with its list, the key drain, and the outcomes of
// damaged payloads.
#include "installer/install_run.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "host_common/os/os.h"
#include "pack/mz_header.h"
#include "tests/test_machine.h"

namespace {

using namespace testing_support;

// Through the dialogue with its defaults: welcome, the directory C:\VEXA,
// the confirmation.
const char kToCopy[] = "ENTER\nENTER\nENTER\n";

pack::PayloadFile File(const std::string& name, const Bytes& data) { return DatedFile(name, data); }

pack::Payload Files(int count, size_t size = 100) {
  pack::Payload p;
  for (int i = 1; i <= count; ++i)
    p.files.push_back(File("FILE" + std::to_string(i) + ".DAT", Pattern(size, i)));
  return p;
}

std::string Installed(const InstallRig& m, const std::string& name) {
  return m.c + "/VEXA/" + name;
}

TEST(InstallRunArguments, AnyArgumentGivesTheMessageAndCodeOne) {
  InstallRig m = MakeInstallRig(Installer(Files(1)), "");
  m.config.startAttribute = 0x1E;
  m.config.startColumn = 5;
  m.config.startRow = 3;
  EXPECT_EQ(RunInstaller(&m, {"x"}), 1);
  const std::string message = "This install program does not need any parameters.c";
  EXPECT_EQ(m.host->screen.RowText(3, 5, 4 + static_cast<int>(message.size())), message);
  EXPECT_EQ(m.host->screen.AttrAt(5, 3), 0x1E);
  // The line feed moves down without returning; the shape is not touched.
  EXPECT_EQ(m.host->screen.CursorColumn(), 5 + static_cast<int>(message.size()));
  EXPECT_EQ(m.host->screen.CursorRow(), 4);
  EXPECT_EQ(m.host->screen.CursorShape(), 2);
  EXPECT_EQ(m.host->screen.RowText(1), std::string(80, ' '));
  EXPECT_FALSE(Exists(m.c + "/VEXA"));
}

TEST(InstallRunArguments, BlanksAloneAreNoArgument) {
  InstallRig m = MakeInstallRig(Installer(Files(1)), std::string(kToCopy) + "ESC\n");
  EXPECT_EQ(RunInstaller(&m, {"  ", "\t"}), 0);
  EXPECT_TRUE(Exists(Installed(m, "FILE1.DAT")));
}

// Every path past the argument check leaves a blank screen in 0x07, the
// whole screen as window and the normal cursor at the upper left.
void ExpectTornDown(const InstallRig& m) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(m.host->screen.Cell(col, row), 0x0720) << col << "," << row;
  EXPECT_EQ(m.host->screen.CursorColumn(), 1);
  EXPECT_EQ(m.host->screen.CursorRow(), 1);
  EXPECT_EQ(m.host->screen.CursorShape(), 2);
}

TEST(InstallRunLookup, HeaderFaultsEndSilentlyWithCodeZero) {
  struct Case {
    const char* what;
    uint16_t magic1, magic2;
  } cases[] = {{"magic1", 0x1958, 0x6431}, {"magic2", 0x1959, 0x6432}, {"reversed", 0x6431, 0x1959}};
  for (const Case& c : cases) {
    pack::Payload p = Files(1);
    p.magic1 = c.magic1;
    p.magic2 = c.magic2;
    InstallRig m = MakeInstallRig(Installer(p), "");
    EXPECT_EQ(RunInstaller(&m), 0) << c.what;
    ExpectTornDown(m);
    EXPECT_FALSE(Exists(m.c + "/VEXA")) << c.what;
    EXPECT_EQ(m.host->files.OpenHandles(), 0);
  }
}

TEST(InstallRunLookup, MissingOwnFileOrShortHeaderEndSilently) {
  InstallRig missing = MakeInstallRig(Installer(Files(1)), "");
  missing.config.installerPath = missing.a + "/OTHER.EXE";
  EXPECT_EQ(RunInstaller(&missing), 0);
  ExpectTornDown(missing);
  Bytes cut = Installer(Files(1));
  cut.resize(62 + 4 + 40);
  InstallRig shortHeader = MakeInstallRig(cut, "");
  EXPECT_EQ(RunInstaller(&shortHeader), 0);
  ExpectTornDown(missing);
}

TEST(InstallRunLookup, RelocationCountZeroPutsTheHeaderAtTheTableOffset) {
  InstallRig m = MakeInstallRig(Installer(Files(1), StubExe(0, 0x1C)), std::string(kToCopy) + "ESC\n");
  EXPECT_EQ(RunInstaller(&m), 0);
  EXPECT_EQ(ReadFile(Installed(m, "FILE1.DAT")), Pattern(100, 1));
}

TEST(InstallRunCopy, ListRowsAndScroll) {
  struct Case {
    int files;
    std::vector<std::string> rows5to12;
  } cases[] = {
      {0, {"  Done.", "", "", "", "", "", "", ""}},
      {6, {"  FILE1.DAT [ok]", "  FILE2.DAT [ok]", "  FILE3.DAT [ok]", "  FILE4.DAT [ok]",
           "  FILE5.DAT [ok]", "  FILE6.DAT [ok]", "", "  Done."}},
      {7, {"  FILE2.DAT [ok]", "  FILE3.DAT [ok]", "  FILE4.DAT [ok]", "  FILE5.DAT [ok]",
           "  FILE6.DAT [ok]", "  FILE7.DAT [ok]", "", "  Done."}},
      {14, {"  FILE9.DAT [ok]", "  FILE10.DAT [ok]", "  FILE11.DAT [ok]", "  FILE12.DAT [ok]",
            "  FILE13.DAT [ok]", "  FILE14.DAT [ok]", "", "  Done."}},
  };
  for (const Case& c : cases) {
    InstallRig m = MakeInstallRig(Installer(Files(c.files)), "");
    std::vector<std::string> rows = WindowAtDone(&m, std::string(kToCopy) + "ESC\n");
    ASSERT_EQ(rows.size(), 15u) << c.files;
    EXPECT_EQ(rows[2], "  Installing...") << c.files;
    // The terminator first: "Done." on row 6, the list empty.
    std::vector<std::string> got(rows.begin() + 4, rows.begin() + 12);
    std::vector<std::string> want = c.rows5to12;
    if (c.files == 0) want = {"", "  Done.", "", "", "", "", "", ""};
    EXPECT_EQ(got, want) << c.files;
    for (int r = 13; r <= 15; ++r) EXPECT_EQ(rows[r - 1], "") << c.files;
    EXPECT_EQ(m.host->end, host::EndKind::kExit);
  }
}

TEST(InstallRunCopy, SizesAroundTheChunkAndTheTerminatorHalves) {
  // 65,536 has a low half of 0 and is a file; 16,384 takes a full and an
  // empty read; the file behind each is found at the right place.
  pack::Payload p;
  const size_t sizes[] = {1, 16384, 16385, 65536, 3};
  for (size_t i = 0; i < 5; ++i) p.files.push_back(File("F" + std::to_string(i), Pattern(sizes[i], 40 + i)));
  InstallRig m = MakeInstallRig(Installer(p), std::string(kToCopy) + "ESC\n");
  EXPECT_EQ(RunInstaller(&m), 0);
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(ReadFile(Installed(m, "F" + std::to_string(i))), Pattern(sizes[i], 40 + i)) << sizes[i];
  EXPECT_EQ(m.host->files.OpenHandles(), 0);
}

TEST(InstallRunCopy, FilesCarryTheirDosDateAndReplaceExistingOnes) {
  InstallRig m = MakeInstallRig(Installer(Files(2)), std::string(kToCopy) + "ESC\n");
  std::filesystem::create_directories(m.c + "/VEXA");
  WriteFile(Installed(m, "FILE1.DAT"), Bytes(5000, 'x'));
  EXPECT_EQ(RunInstaller(&m), 0);
  EXPECT_EQ(ReadFile(Installed(m, "FILE1.DAT")), Pattern(100, 1));
  for (const char* name : {"FILE1.DAT", "FILE2.DAT"}) {
    os::FileInfo info;
    ASSERT_TRUE(os::Info(Installed(m, name), &info));
    struct tm tm;
    ASSERT_TRUE(os::LocalTime(info.mtime, &tm));
    EXPECT_EQ(tm.tm_year + 1900, 1994);
    EXPECT_EQ(tm.tm_mon + 1, 8);
    EXPECT_EQ(tm.tm_mday, 23);
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_EQ(tm.tm_min, 51);
    EXPECT_EQ(tm.tm_sec, 14);
  }
}

TEST(InstallRunKeys, EscBetweenFilesStopsTheCopy) {
  struct Case {
    const char* keys;
    int installed;
  } cases[] = {
      // Typed while the second file is extracted: noticed after it.
      {"poll 2: ESC\n", 2},
      // A Ctrl-C (or Ctrl-Break) is taken as Esc: the file being written is
      // finished, then the copy stops.
      {"poll 2: code:3\n", 2},
      {"poll 2: \"a\" code:3 \"b\"\n", 2},
      // Typed ahead behind the Enter that confirmed the copy.
      {"ENTER\nENTER\nENTER ESC\n", 1},
      // Other keys are taken and dropped.
      {"poll 1: \"abc\" LEFT F1\npoll 3: ENTER\n", 5},
      // At most 32 keys are taken between two files: an Esc behind 31
      // others is taken after the first file, one behind 32 after the next.
      {"poll 1: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" ESC\n", 1},
      {"poll 1: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" ESC\n", 2},
  };
  for (const Case& c : cases) {
    std::string keys = c.keys;
    if (keys.rfind("poll", 0) == 0) keys = kToCopy + keys;
    if (c.installed == 5) keys += "ESC\n";
    InstallRig m = MakeInstallRig(Installer(Files(5)), keys);
    bool done = false;
    m.host->hooks.onPause = [&](uint16_t ms) { done = done || ms == 250; };
    EXPECT_EQ(RunInstaller(&m), 0) << c.keys;
    EXPECT_EQ(done, c.installed == 5) << c.keys;
    for (int i = 1; i <= 5; ++i)
      EXPECT_EQ(Exists(Installed(m, "FILE" + std::to_string(i) + ".DAT")), i <= c.installed)
          << c.keys << " file " << i;
    ExpectTornDown(m);
  }
}

TEST(InstallRunKeys, InputThatAlwaysHasAKeyWaitingDoesNotHoldUpTheCopy) {
  // Keys from a file at its end: a key is always waiting, and each one read
  // is an Enter. Should the drain never end, an Esc after many keys
  // abandons the copy instead of hanging the test.
  InstallRig m = MakeInstallRig(Installer(Files(3)), "");
  m.config.scripted = false;
  long read = 0;
  m.host->hooks.keyWaiting = [] { return true; };
  m.host->hooks.readKey = [&read] { return ++read > 10000 ? 27 : 13; };
  EXPECT_EQ(RunInstaller(&m), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Exists(Installed(m, "FILE" + std::to_string(i) + ".DAT"))) << i;
  // Three answers at the prompts, 32 keys after each file, the last prompt.
  EXPECT_EQ(read, 3 + 3 * 32 + 1);
}

TEST(InstallRunFrame, BarsAndShadeStayWhileTheDialogueRuns) {
  InstallRig m = MakeInstallRig(Installer(Files(9)), std::string(kToCopy) + "ESC\n");
  int checks = 0;
  m.host->hooks.onPause = [&](uint16_t ms) {
    if (ms != 250) return;
    ++checks;
    EXPECT_EQ(m.host->screen.RowText(1),
              "                    VEXA Installation, (C) 1994 VEXA Project                    ");
    EXPECT_EQ(m.host->screen.RowText(25), " Enter - Continue  ESC - Exit" + std::string(51, ' '));
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(m.host->screen.AttrAt(col, 1), 0x1F);
      EXPECT_EQ(m.host->screen.AttrAt(col, 25), 0x17);
    }
    for (int row = 2; row <= 24; ++row)
      for (int col = 1; col <= 80; ++col) {
        bool inWindow = row >= 6 && row <= 20 && col >= 16 && col <= 65;
        if (!inWindow) {
          ASSERT_EQ(m.host->screen.Cell(col, row), 0x7EB1) << col << "," << row;
        }
      }
  };
  EXPECT_EQ(RunInstaller(&m), 0);
  EXPECT_EQ(checks, 1);
}

// Damaged payloads and failed files: the line says " [failed]", the copy
// goes on where it can, the warning replaces the final screen, exit code 4.
struct Damage {
  const char* what;
  std::function<void(pack::Payload*, InstallRig*)> damage;
  std::vector<std::string> lines;  // window rows 5.. up to "Done."
  std::vector<std::string> present, absent;
  // Cut the installer file this many bytes into the terminator.
  int cutIntoTerminator = -1;
};

class InstallRunDamage : public ::testing::TestWithParam<int> {};

std::vector<Damage> Damages() {
  auto name = [](int file, const char* n) {
    return [file, n](pack::Payload* p, InstallRig*) { p->files[file].name = n; };
  };
  return {
      {"create fails", [](pack::Payload*, InstallRig* m) { m->host->faults.failCreate = {"B.DAT"}; },
       {"  A.DAT [ok]", "  B.DAT [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {"B.DAT"}},
      {"read-only file stays",
       [](pack::Payload*, InstallRig* m) {
         std::filesystem::create_directories(m->c + "/VEXA");
         WriteFile(m->c + "/VEXA/B.DAT", Bytes(3, 'k'));
         std::filesystem::permissions(m->c + "/VEXA/B.DAT", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::others_read);
       },
       {"  A.DAT [ok]", "  B.DAT [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {}},
      // A file cut short is removed: it was never installed.
      {"disk full", [](pack::Payload*, InstallRig* m) { m->host->faults.diskBytesLeft = 150; },
       {"  A.DAT [ok]", "  B.DAT [failed]", "  C.DAT [failed]"}, {"A.DAT"}, {"B.DAT", "C.DAT"}},
      {"backslash", name(1, "..\\B.DAT"), {"  A.DAT [ok]", "  ..\\B.DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {}},
      {"slash", name(1, "X/B.DAT"), {"  A.DAT [ok]", "  X/B.DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {}},
      {"colon", name(1, "C:B.DAT"), {"  A.DAT [ok]", "  C:B.DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {}},
      {"dot", name(1, "."), {"  A.DAT [ok]", "  . [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {}},
      {"empty name", name(1, ""), {"  A.DAT [ok]", "   [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {}},
      {"dot dot", name(1, ".."),
       {"  A.DAT [ok]", "  .. [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {}},
      {"no NUL", name(1, "NNNNNNNNNNNNN"),  // 13 characters fill the field
       {"  A.DAT [ok]", "  NNNNNNNNNNNN [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {}},
      // DOS sends a device's data to the device, whatever the extension.
      {"device", name(1, "CON"), {"  A.DAT [ok]", "  CON [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"},
       {"CON"}},
      {"device with an extension", name(1, "nul.txt"), {"  A.DAT [ok]", "  nul.txt [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {"NUL.TXT"}},
      {"numbered device", name(1, "COM9.DAT"), {"  A.DAT [ok]", "  COM9.DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {"COM9.DAT"}},
      {"loaded driver",
       [](pack::Payload* p, InstallRig* m) {
         p->files[1].name = "EMMXXXX0.SYS";
         m->config.drivers = {"EMMXXXX0"};
       },
       {"  A.DAT [ok]", "  EMMXXXX0.SYS [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {"EMMXXXX0.SYS"}},
      // Only a name as vexapack writes it is installed, on both engines
      // alike: no wildcard, blank, lower case or name DOS would cut.
      {"wildcard", name(1, "B*.DAT"), {"  A.DAT [ok]", "  B*.DAT [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"},
       {"B*.DAT"}},
      {"question mark", name(1, "B?.DAT"), {"  A.DAT [ok]", "  B?.DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {"B?.DAT"}},
      {"a blank", name(1, " "), {"  A.DAT [ok]", "    [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"}, {" "}},
      {"a blank inside", name(1, "B .DAT"), {"  A.DAT [ok]", "  B .DAT [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {"B .DAT", "B.DAT"}},
      {"long extension", name(1, "B.DATX"), {"  A.DAT [ok]", "  B.DATX [failed]", "  C.DAT [ok]"},
       {"A.DAT", "C.DAT"}, {"B.DATX", "B.DAT"}},
      {"lower case", name(1, "b.dat"), {"  A.DAT [ok]", "  b.dat [failed]", "  C.DAT [ok]"}, {"A.DAT", "C.DAT"},
       {"b.dat", "B.DAT"}},
      // The second record of a path fails; the first stays as installed.
      {"same path twice", name(2, "A.DAT"), {"  A.DAT [ok]", "  B.DAT [ok]", "  A.DAT [failed]"},
       {"A.DAT", "B.DAT"}, {"C.DAT"}},
      {"ends inside the terminator", [](pack::Payload*, InstallRig*) {},
       {"  A.DAT [ok]", "  B.DAT [ok]", "  C.DAT [ok]"}, {"A.DAT", "B.DAT", "C.DAT"}, {}, 10},
      {"ends inside stored data", [](pack::Payload*, InstallRig*) {},
       {"  A.DAT [ok]", "  B.DAT [ok]", "  C.DAT [failed]"}, {"A.DAT", "B.DAT"}, {"C.DAT"}, -50},
  };
}

TEST_P(InstallRunDamage, FailedFilesAreReportedAndTheRunEndsWithFour) {
  static const std::vector<Damage> all = Damages();
  const Damage& d = all[GetParam()];
  pack::Payload p;
  p.files = {File("A.DAT", Pattern(100, 1)), File("B.DAT", Pattern(100, 2)), File("C.DAT", Pattern(100, 3))};
  InstallRig m = MakeInstallRig(Bytes(), "");
  d.damage(&p, &m);
  pack::Layout layout;
  Bytes installer = Installer(p, &layout);
  if (d.cutIntoTerminator != -1) {
    // The stub's payload starts at 66.
    installer.resize(66 + layout.terminatorOffset + d.cutIntoTerminator);
  }
  WriteFile(m.installerPath, installer);
  std::vector<std::string> atDone;
  m.host->hooks.onPause = [&](uint16_t ms) {
    if (ms == 250)
      for (int r = 5; r < 5 + static_cast<int>(d.lines.size()) + 2; ++r) atDone.push_back(WindowRow(m, r));
  };
  m.config.keys.clear();
  std::string error;
  host::ParseKeyScript(std::string(kToCopy) + "ENTER\n", &m.config.keys, &error);
  ASSERT_TRUE(m.host->Start(m.config, &error));
  int code = m.host->Run({});
  EXPECT_EQ(code, 4) << d.what;
  std::vector<std::string> want = d.lines;
  want.push_back("");
  want.push_back("  Done.");
  EXPECT_EQ(atDone, want) << d.what;
  for (const auto& f : d.present) EXPECT_EQ(ReadFile(Installed(m, f)).size(), 100u) << d.what << " " << f;
  // Nothing installed is overwritten by the payload's own later records.
  if (!d.present.empty() && d.present[0] == "A.DAT") {
    EXPECT_EQ(ReadFile(Installed(m, "A.DAT")), Pattern(100, 1)) << d.what;
  }
  for (const auto& f : d.absent) {
    // Windows drops a name's trailing blanks: there " " names the folder.
    if (!os::NamesAreBytes() && f.back() == ' ') continue;
    EXPECT_FALSE(Exists(Installed(m, f))) << d.what << " " << f;
  }
  EXPECT_EQ(m.host->end, host::EndKind::kExit) << d.what;
}

INSTANTIATE_TEST_SUITE_P(Table, InstallRunDamage, ::testing::Range(0, static_cast<int>(Damages().size())));

// Folder paths are compared as DOS compares them: "sub" is "SUB".
TEST(InstallRunCopy, ASecondRecordOfAPathInAnotherFolderRecordFails) {
  pack::Payload p;
  pack::PayloadFile sub, lower;
  sub.folder = lower.folder = true;
  sub.data = Bytes{'S', 'U', 'B'};
  lower.data = Bytes{'s', 'u', 'b'};
  p.files = {sub, File("A.DAT", Pattern(100, 1)), lower, File("A.DAT", Pattern(100, 2)), File("B.DAT", Pattern(100, 3))};
  InstallRig m = MakeInstallRig(Installer(p), std::string(kToCopy) + "ENTER\n");
  EXPECT_EQ(RunInstaller(&m), 4);
  EXPECT_EQ(ReadFile(Installed(m, "SUB/A.DAT")), Pattern(100, 1));
  EXPECT_EQ(ReadFile(Installed(m, "SUB/B.DAT")), Pattern(100, 3));
}

// One flipped bit in the "VXC1" tag turns the header into a plain one whose
// bytes 80-87 are not NUL: damage, found and warned about.
TEST(InstallRunWarning, ADamagedChecksumTagIsDamage) {
  pack::Payload p = Files(2);
  p.checksums = true;
  Bytes installer = Installer(p);
  installer[66 + kHeaderAnnouncement] ^= 0x01;  // 'V' becomes 'W'
  InstallRig m = MakeInstallRig(installer, std::string(kToCopy) + "ENTER\n");
  m.config.screensDir = m.dir + "/screens";
  EXPECT_EQ(RunInstaller(&m), 4);
  Bytes scr = ReadFile(m.dir + "/screens/0004.scr");
  ASSERT_EQ(scr.size(), 4004u);
  std::string row;
  for (int col = 16; col <= 65; ++col) row += static_cast<char>(scr[((5 + 5 - 1) * 80 + col - 1) * 2]);
  EXPECT_EQ(row.substr(0, 42), "  The installation file is damaged, so som");
}

TEST(InstallRunWarning, ShowsTheIncompleteWarningInsteadOfTheFinalScreen) {
  pack::Payload p = Files(2);
  pack::Layout layout;
  Bytes cut = Installer(p, &layout);
  cut.resize(66 + layout.terminatorOffset + 5);
  InstallRig m = MakeInstallRig(cut, std::string(kToCopy) + "ENTER\n");
  m.config.screensDir = m.dir + "/screens";
  EXPECT_EQ(RunInstaller(&m), 4);
  // The last prompt's capture is the warning.
  Bytes scr = ReadFile(m.dir + "/screens/0004.scr");
  ASSERT_EQ(scr.size(), 4004u);
  auto row = [&](int r) {
    std::string s;
    for (int col = 16; col <= 65; ++col) s += static_cast<char>(scr[((5 + r - 1) * 80 + col - 1) * 2]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  EXPECT_EQ(row(3), "  WARNING !");
  EXPECT_EQ(scr[((7) * 80 + 17) * 2 + 1], 0x1F);
  EXPECT_EQ(row(5), "  Some files could not be installed, so the");
  EXPECT_EQ(row(6), "  installation is not complete.");
  EXPECT_EQ(row(8), "  Press Enter or ESC to finish installation.");
  EXPECT_EQ(scr[((10) * 80 + 17) * 2 + 1], 0x1E);
  ExpectTornDown(m);
}

}  // namespace
