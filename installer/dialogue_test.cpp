// The install dialogue through whole key scripts on the host: the screens
// as captured at each prompt, the warnings, the free-space check, and the
// hand-over to "CONFIG.EXE".
#include "installer/dialogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host_common/os/os.h"
#include "installer/product_texts.h"
#include "platform/host/key_script.h"
#include "platform/host/program_texts.h"
#include "platform/host/screen_model.h"
#include "tests/test_machine.h"

namespace {

using namespace testing_support;

// One screen capture as the host wrote it: 25 x 80 cells, then the cursor.
struct Capture {
  std::string bytes;
  uint8_t Char(int column, int row) const { return bytes[((row - 1) * 80 + column - 1) * 2]; }
  uint8_t Attr(int column, int row) const { return bytes[((row - 1) * 80 + column - 1) * 2 + 1]; }
  // Window row 1..15 (screen rows 6..20, columns 16..65), trailing blanks cut.
  std::string Row(int row) const {
    std::string s;
    for (int col = 16; col <= 65; ++col) s += static_cast<char>(Char(col, row + 5));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int CursorColumn() const { return bytes[4000]; }
  int CursorRow() const { return bytes[4001]; }
  int CursorShape() const { return bytes[4002]; }
};

struct Session {
  pack::Payload payload;
  InstallRig m;
  std::string screens;
  int exit = -1;
  std::vector<Capture> captures;  // captures[0] is 0001.scr

  Session() {
    payload.requiredKb = 0;
    payload.files.push_back(File("README.TXT", "read me\r\n"));
    payload.files.push_back(File("VEXA.EXE", "not really a program"));
  }
  static pack::PayloadFile File(const std::string& name, const std::string& text) {
    pack::PayloadFile f;
    f.name = name;
    f.data.assign(text.begin(), text.end());
    return f;
  }
  // Builds the installer now; drives and disk answers may be set after.
  void Prepare(const std::string& keys, const std::string& start = "C:\\") {
    m = MakeInstallRig(Installer(payload), keys, start);
    screens = m.dir + "/screens";
    m.config.screensDir = screens;
  }
  std::string AddDrive(char letter) {
    std::string folder = m.dir + "/" + static_cast<char>(letter - 'A' + 'a');
    std::filesystem::create_directories(folder);
    m.config.drives[letter] = folder;
    return folder;
  }
  int Go() {
    exit = RunInstaller(&m);
    for (int n = 1;; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "/%04d.scr", n);
      if (!Exists(screens + name)) break;
      Bytes b = ReadFile(screens + name);
      captures.push_back(Capture{std::string(b.begin(), b.end())});
    }
    return exit;
  }
  const Capture& At(size_t n) const { return captures.at(n - 1); }
};

using Rows = std::vector<std::string>;

const Rows kWelcome = {
    "",
    "",
    "  Welcome to VEXA 1.0 installation program.",
    "  Please follow installation steps to install",
    "  the software properly.",
    "",
    "  VEXA 1.0 is licensed software. It may be used",
    "  and copied only as its licence allows. Please",
    "  read the licence before you install VEXA or",
    "  pass a copy of it on to anyone else.",
    "",
    "  Press Enter to continue installation or press",
    "  ESC to abort installation.",
    "",
    "",
};

Rows DirectoryScreen(const std::string& field) {
  return {
      "",
      "",
      "  Please edit the directory, where you wish to",
      "  install VEXA. If the directory doesn't exist,",
      "  it will be created by the installation program.",
      "",
      "",
      "  " + field,
      "",
      "",
      "  Press Enter to continue installation or press",
      "  ESC to abort installation.",
      "",
      "",
      "",
  };
}

const Rows kDirectoryWarning = {
    "",
    "",
    "  WARNING !",
    "",
    "  Configuration program is not able to locate",
    "  or create the specified directory.",
    "",
    "  Press Enter to edit directory or ESC to abort",
    "  installation.",
    "", "", "", "", "", "",
};

Rows SpaceWarning(const std::string& required, const std::string& free) {
  return {
      "",
      "",
      "  WARNING !",
      "",
      "  The program requires around " + required + "K of free",
      "  space, but there is only " + free + "K free.",
      "",
      "  Press ESC to abort installation or Enter to",
      "  continue anyway.",
      "", "", "", "", "", "",
  };
}

const Rows kConfirmation = {
    "",
    "",
    "  The installation program will now start",
    "  copying files to the specified directory.",
    "",
    "  Press Enter to continue installation or press",
    "  ESC to abort installation.",
    "", "", "", "", "", "", "", "",
};

const Rows kFinal = {
    "",
    "",
    "  VEXA is now installed in the specified",
    "  destination directory.",
    "",
    "  The installation program will now start VEXA",
    "  hardware configuration utility.",
    "",
    "  Press Enter to continue or ESC to skip",
    "  hardware configuration and finish installation.",
    "", "", "", "", "",
};

// The window's rows and attributes: every cell 0x1E, except the edit field
// (0x0F) on the directory screen and the heading (0x1F) of a warning.
enum class Kind { kPlain, kDirectory, kWarning };

void ExpectScreen(const Capture& c, const Rows& rows, Kind kind) {
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(c.Row(r), rows[r - 1]) << "window row " << r;
  int wrong = 0;
  for (int r = 1; r <= 15; ++r)
    for (int col = 1; col <= 50; ++col) {
      uint8_t want = 0x1E;
      if (kind == Kind::kDirectory && r == 8 && col >= 3 && col <= 48) want = 0x0F;
      if (kind == Kind::kWarning && r == 3 && col <= 11) want = 0x1F;
      if (c.Attr(col + 15, r + 5) != want && ++wrong <= 3)
        ADD_FAILURE() << "attribute at window (" << col << ", " << r << ") is "
                      << int(c.Attr(col + 15, r + 5));
    }
  if (kind != Kind::kDirectory) {
    EXPECT_EQ(c.CursorShape(), 0);
  }
}

std::string Installed(const Session& s, const std::string& path) { return s.m.c + "/" + path; }

// The stub with the default product texts, but name (at most
// kConfigProgramSize bytes) as the configuration program.
Bytes StubStarting(const char* name) {
  Bytes stub = StubWithTexts();
  int32_t block = FindProductBlock(stub.data(), static_cast<uint32_t>(stub.size()), 0);
  if (block < 0) {
    ADD_FAILURE() << "the stub holds no product texts";
    return stub;
  }
  char* field = reinterpret_cast<char*>(stub.data() + block + offsetof(ProductTexts, configProgram));
  std::memset(field, 0, kConfigProgramSize);
  std::memcpy(field, name, std::strlen(name));
  return stub;
}

TEST(Dialogue, EveryScreenRowByRowWithItsAttributes) {
  Session s;
  s.Prepare("ENTER\nENTER\nENTER\nESC\n");
  EXPECT_EQ(s.Go(), 0);
  ASSERT_EQ(s.captures.size(), 5u);  // four prompts and the end
  ExpectScreen(s.At(1), kWelcome, Kind::kPlain);
  ExpectScreen(s.At(2), DirectoryScreen("C:\\VEXA"), Kind::kDirectory);
  // The cursor behind the default path while the editor waits.
  EXPECT_EQ(s.At(2).CursorShape(), 2);
  EXPECT_EQ(s.At(2).CursorColumn(), 18 + 7);
  EXPECT_EQ(s.At(2).CursorRow(), 13);
  ExpectScreen(s.At(3), kConfirmation, Kind::kPlain);
  ExpectScreen(s.At(4), kFinal, Kind::kPlain);
  EXPECT_TRUE(Exists(Installed(s, "VEXA/README.TXT")));
  EXPECT_EQ(s.m.host->drives.CurrentLetter(), 'C');
  EXPECT_EQ(s.m.host->drives.CurrentDirectory('C'), "\\VEXA");
}

TEST(Dialogue, FailedPreparationWarnsAndReturnsToTheDefault) {
  struct Case {
    const char* what;
    std::string edit;  // keys typed behind the default path
    bool leftMade;     // C:\VEXA made by the failed attempt
  };
  const Case cases[] = {
      {"malformed", "code:58", false},   // "C:\VEXA:"
      {"deep failure", "\"\\A.B.C\"", true},  // "C:\VEXA\A.B.C": VEXA made, then -3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.Prepare("ENTER\n" + c.edit + " ENTER\nENTER\nENTER\nENTER\nESC\n");
    EXPECT_EQ(s.Go(), 0);
    ASSERT_EQ(s.captures.size(), 7u);
    ExpectScreen(s.At(3), kDirectoryWarning, Kind::kWarning);
    // Back on the directory screen: the default again, not the rejected path.
    ExpectScreen(s.At(4), DirectoryScreen("C:\\VEXA"), Kind::kDirectory);
    ExpectScreen(s.At(5), kConfirmation, Kind::kPlain);
    ExpectScreen(s.At(6), kFinal, Kind::kPlain);
    EXPECT_TRUE(Exists(Installed(s, "VEXA/VEXA.EXE")));
    EXPECT_FALSE(Exists(Installed(s, "VEXA/A.B.C")));
  }
}

TEST(Dialogue, OverlongDefaultIsShownInPartAndRefusedWhole) {
  // 79 characters, one component of 76: more than a component may hold.
  const std::string longDir = "C:\\" + std::string(76, 'L');
  Session s;
  s.payload.defaultDir = longDir;
  s.Prepare("ENTER\nENTER\nENTER\nESC\n");
  EXPECT_EQ(s.Go(), 0);
  ASSERT_EQ(s.captures.size(), 5u);
  ExpectScreen(s.At(2), DirectoryScreen(longDir.substr(0, 46)), Kind::kDirectory);
  ExpectScreen(s.At(3), kDirectoryWarning, Kind::kWarning);
  ExpectScreen(s.At(4), DirectoryScreen(longDir.substr(0, 46)), Kind::kDirectory);
  EXPECT_EQ(s.m.host->drives.CurrentDirectory('C'), "\\");
  EXPECT_TRUE(std::filesystem::is_empty(s.m.c));
}

TEST(Dialogue, FreeSpaceAgainstTheRequiredSpace) {
  struct Case {
    int32_t requiredKb;
    bool warning;
    const char* required;
    DiskSpace drive;
    const char* free;
  };
  // 70 free clusters of 4 sectors of 512 bytes: 140K. 64 x 65535 x 512
  // bytes is DOS's largest report, which a larger drive also gives: a
  // product of 3 GB may fit it, one of 4 GB a drive of 2 GB less 64K not.
  const DiskSpace small = {4, 70, 512, 1000};
  const Case cases[] = {{640, true, "640", small, "140"},
                        {141, true, "141", small, "140"},
                        {140, false, "", small, ""},
                        {0, false, "", small, ""},
                        {3145728, false, "", {64, 65535, 512, 65535}, ""},
                        {4194304, true, "4194304", {64, 65533, 512, 65535}, "2097056"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requiredKb);
    Session s;
    s.payload.requiredKb = c.requiredKb;
    s.Prepare(std::string("ENTER\nENTER\n") + (c.warning ? "ENTER\n" : "") + "ENTER\nESC\n");
    s.m.config.diskFree['C'] = c.drive;
    EXPECT_EQ(s.Go(), 0);
    ASSERT_EQ(s.captures.size(), c.warning ? 6u : 5u);
    if (c.warning) ExpectScreen(s.At(3), SpaceWarning(c.required, c.free), Kind::kWarning);
    // Enter at the warning goes on to the confirmation and the copy.
    ExpectScreen(s.At(c.warning ? 4 : 3), kConfirmation, Kind::kPlain);
    EXPECT_TRUE(Exists(Installed(s, "VEXA/README.TXT")));
  }
}

TEST(Dialogue, TheDriveOfTheDestinationIsMeasured) {
  struct Case {
    const char* defaultDir;
    const char* start;
    bool warning;
  };
  // C: has 140K, D: 1K (three clusters of one sector); 100K are required.
  const Case cases[] = {
      {"D:\\VEXA", "C:\\", true},
      {"C:\\VEXA", "D:\\", false},
      {"", "D:\\", true},  // an empty path: the current drive and directory
      {"", "C:\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defaultDir) + " from " + c.start);
    Session s;
    s.payload.requiredKb = 100;
    s.payload.defaultDir = c.defaultDir;
    s.Prepare(std::string("ENTER\nENTER\n") + (c.warning ? "ENTER\n" : "") + "ENTER\nESC\n",
              c.start);
    std::string d = s.AddDrive('D');
    s.m.config.diskFree['C'] = DiskSpace{4, 70, 512, 1000};
    s.m.config.diskFree['D'] = DiskSpace{1, 3, 512, 1000};
    EXPECT_EQ(s.Go(), 0);
    ASSERT_GE(s.captures.size(), 3u);
    if (c.warning)
      ExpectScreen(s.At(3), SpaceWarning("100", "1"), Kind::kWarning);
    else
      ExpectScreen(s.At(3), kConfirmation, Kind::kPlain);
    std::string root = c.defaultDir[0] == 'D' || (c.defaultDir[0] == '\0' && c.start[0] == 'D')
                           ? d
                           : s.m.c;
    std::string folder = c.defaultDir[0] ? root + "/VEXA" : root;
    EXPECT_TRUE(Exists(folder + "/README.TXT")) << folder;
  }
}

TEST(Dialogue, KeysTypedAheadAreTakenByTheFollowingPrompts) {
  Session s;
  // All at the welcome: Enter; in the editor ":" and Enter (refused path);
  // Enter at the warning; in the editor again "y" and Enter; Enter at the
  // confirmation. The next line is typed at the final screen.
  s.Prepare("ENTER code:58 ENTER ENTER \"y\" ENTER ENTER\nESC\n");
  EXPECT_EQ(s.Go(), 0);
  ASSERT_EQ(s.captures.size(), 3u);
  ExpectScreen(s.At(1), kWelcome, Kind::kPlain);
  ExpectScreen(s.At(2), kFinal, Kind::kPlain);
  EXPECT_TRUE(Exists(Installed(s, "VEXAY/README.TXT")));
  EXPECT_FALSE(Exists(Installed(s, "VEXA")));
}

TEST(Dialogue, PromptsIgnoreOtherKeysAndTakeExtendedThirteenAndTwentySeven) {
  Session s;
  // Extended 13 is Enter at the welcome; extended 27 is Esc at the
  // confirmation. Nothing else counts, and nothing beeps.
  s.Prepare("\"a\" SPACE BACKSPACE TAB F1 DEL ext:13\nENTER\n\"q\" ext:27\n");
  EXPECT_EQ(s.Go(), 0);
  ASSERT_EQ(s.captures.size(), 4u);
  ExpectScreen(s.At(2), DirectoryScreen("C:\\VEXA"), Kind::kDirectory);
  ExpectScreen(s.At(3), kConfirmation, Kind::kPlain);
  for (const host::Event& e : s.m.host->events) EXPECT_NE(e.kind, host::Event::kTone);
  EXPECT_TRUE(std::filesystem::is_directory(Installed(s, "VEXA")));
  EXPECT_FALSE(Exists(Installed(s, "VEXA/README.TXT")));
}

TEST(Dialogue, EscAtEachPromptAbandonsTheInstallation) {
  struct Case {
    const char* prompt;
    std::string keys;
    int32_t requiredKb;
    bool dirMade;
  };
  const Case cases[] = {
      {"welcome", "ESC\n", 0, false},
      {"editor", "ENTER\n\"x\" ESC\n", 0, false},
      {"directory warning", "ENTER\ncode:58 ENTER\nESC\n", 0, false},
      {"space warning", "ENTER\nENTER\nESC\n", 1000000, true},
      {"confirmation", "ENTER\nENTER\nESC\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    Session s;
    s.payload.requiredKb = c.requiredKb;
    s.Prepare(c.keys);
    s.m.config.diskFree['C'] = DiskSpace{4, 70, 512, 1000};
    EXPECT_EQ(s.Go(), 0);
    EXPECT_EQ(s.m.host->end, host::EndKind::kExit);
    EXPECT_EQ(std::filesystem::is_directory(Installed(s, "VEXA")), c.dirMade);
    EXPECT_FALSE(Exists(Installed(s, "VEXA/README.TXT")));
    EXPECT_FALSE(Exists(Installed(s, "VEXAX")));
  }
}

TEST(Dialogue, FinalScreenStartsTheConfigurationProgramOrNot) {
  if (!os::StartsHostPrograms()) GTEST_SKIP() << "this host's engine starts no host program (Windows)";
  struct Case {
    const char* what;
    bool haveConfig;
    bool hostPrograms;
    const char* answer;
    int exit;
    bool started;
  };
  const Case cases[] = {
      {"Enter with CONFIG.EXE", true, true, "ENTER", 7, true},
      {"Esc with CONFIG.EXE", true, true, "ESC", 0, false},
      {"Enter without CONFIG.EXE", false, true, "ENTER", 0, false},
      {"extended 13", true, true, "ext:13", 7, true},
      // Host programs off: the program fails to start, as one that cannot
      // be loaded, and the installer ends as it does without one.
      {"Enter with CONFIG.EXE, host programs off", true, false, "ENTER", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    if (c.haveConfig)
      s.payload.files.push_back(Session::File("CONFIG.EXE", "MZ#!/bin/sh\necho ran > RAN.TXT\nexit 7\n"));
    s.Prepare(std::string("ENTER\nENTER\nENTER\n") + c.answer + "\n");
    s.m.config.runHostPrograms = c.hostPrograms;
    EXPECT_EQ(s.Go(), c.exit);
    EXPECT_EQ(s.m.host->end, c.started ? host::EndKind::kProgramStarted : host::EndKind::kExit);
    // Started from the destination, which is its working folder.
    EXPECT_EQ(Exists(Installed(s, "VEXA/RAN.TXT")), c.started);
    if (c.started) {
      EXPECT_EQ(s.m.host->startedProgram, Installed(s, "VEXA/CONFIG.EXE"));
    }
    bool refused = c.haveConfig && !c.hostPrograms && std::string(c.answer) == "ENTER";
    EXPECT_EQ(s.m.host->refusedProgram, refused ? "C:\\VEXA\\CONFIG.EXE" : "");
    EXPECT_TRUE(Exists(Installed(s, "VEXA/README.TXT")));
    // The screen was wiped before the end either way.
    EXPECT_EQ(s.m.host->screen.RowText(13), std::string(80, ' '));
  }
}

// A program name in the product texts that is not a plain file name (only a
// damaged or hand-made block holds one) is never started: the installer
// starts only the product's own program, from the destination.
TEST(Dialogue, AConfigurationProgramNameWithAPathIsNotStarted) {
  for (const char* name : {"..\\RUN.EXE", "C:\\RUN.EXE", "\\RUN.EXE"}) {
    SCOPED_TRACE(name);
    Session s;
    Bytes stub = StubStarting(name);
    s.m = MakeInstallRig(Installer(s.payload, stub), "ENTER\nENTER\nENTER\nENTER\n", "C:\\");
    s.m.config.runHostPrograms = true;
    // A program that the name would reach, outside the destination.
    std::string script = "MZ#!/bin/sh\necho ran > RAN.TXT\nexit 7\n";
    WriteFile(s.m.c + "/RUN.EXE", Bytes(script.begin(), script.end()));
    EXPECT_EQ(s.Go(), 0);
    EXPECT_EQ(s.m.host->end, host::EndKind::kExit);
    EXPECT_FALSE(Exists(s.m.c + "/RAN.TXT"));
    EXPECT_TRUE(Exists(Installed(s, "VEXA/README.TXT")));
  }
}

// Only a program is started: a name that ends in .EXE or .COM, and for an
// .EXE a file that begins with MZ or ZM. DOS would load any other file as a
// .COM program and run its text.
TEST(Dialogue, OnlyAProgramIsStartedAsTheConfigurationProgram) {
  if (!os::StartsHostPrograms()) GTEST_SKIP() << "this host's engine starts no host program (Windows)";
  struct Case {
    const char* name;
    const char* contents;
    bool started;
  } cases[] = {
      {"SETUP.BAT", "MZ#!/bin/sh\necho ran > RAN.TXT\nexit 7\n", false},
      {"SETUP", "MZ#!/bin/sh\necho ran > RAN.TXT\nexit 7\n", false},
      {"CONFIG.EXE", "#!/bin/sh\necho ran > RAN.TXT\nexit 7\n", false},
      {"CONFIG.EXE", "MZ#!/bin/sh\necho ran > RAN.TXT\nexit 7\n", true},
      {"SETUP.COM", "#!/bin/sh\necho ran > RAN.TXT\nexit 7\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.contents);
    Session s;
    Bytes stub = StubStarting(c.name);
    s.payload.files.push_back(Session::File(c.name, c.contents));
    s.m = MakeInstallRig(Installer(s.payload, stub), "ENTER\nENTER\nENTER\nENTER\n", "C:\\");
    s.m.config.runHostPrograms = true;
    EXPECT_EQ(s.Go(), c.started ? 7 : 0);
    EXPECT_EQ(s.m.host->end, c.started ? host::EndKind::kProgramStarted : host::EndKind::kExit);
    EXPECT_EQ(Exists(Installed(s, "VEXA/RAN.TXT")), c.started);
  }
}

}  // namespace
