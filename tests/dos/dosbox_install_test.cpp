// End-to-end runs of the DOS build in DOSBox, each compared with the host
// engine on the same installer and keys: the exit code, every screen
// capture (all of them come after the opening wipe, or show the argument
// message on the blank start screen both engines share) and the installed
// tree. Dates are not compared: DOSBox keeps the host time for INT 21h
// 5701h; the host tests check them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "format/payload_rules.h"
#include "pack/mz_header.h"
#include "tests/dos/dos_engines.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/default_dir.h"
#include "tests/tool_process.h"
#include "tests/manual_example.h"

namespace {

using namespace dos_engines;
using testing_support::FolderRecord;
using testing_support::Pattern;
using testing_support::Text;

pack::PayloadFile File(const std::string& name, Bytes data, bool compress) {
  return testing_support::DatedFile(name, std::move(data), compress);
}

// Stored and compressed files, some of several 16,384-byte chunks, and
// more than seven so that the progress list scrolls.
pack::Payload Product() {
  pack::Payload p;
  p.requiredKb = 200;
  p.files = {File("README.TXT", Text(3000, 1), false),    File("MANUAL.TXT", Text(50000, 2), true),
             File("SOUND.DRV", Pattern(40000, 3), true),  File("NOISE.DAT", Pattern(20000, 4), false),
             File("FAQ.TXT", Text(700, 5), true),         File("SETUP.INI", Text(120, 6), false),
             File("CHUNK.BIN", Pattern(16384, 7), false), File("EXACT.TXT", Text(16384, 8), true),
             File("LAST.TXT", Text(1, 9), true)};
  return p;
}

Scene SceneOf(Bytes installer, std::string keys) {
  Scene scene;
  scene.installer = std::move(installer);
  scene.keys = std::move(keys);
  return scene;
}

Bytes InstallerOf(const pack::Payload& payload) {
  return testing_support::Installer(payload, Stub());
}

class DosboxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox): DOS end-to-end tests skipped";
  }
};

// The engines agree: same exit code, same captures, same tree.
void ExpectAgreement(const Outcome& host, const Outcome& dos) {
  EXPECT_EQ(dos.code, host.code);
  std::string differ = CapturesDiffer(dos.screens, host.screens);
  EXPECT_TRUE(differ.empty()) << differ;
  EXPECT_EQ(Tree(dos.c), Tree(host.c));
}

Outcome Both(const Scene& scene, Outcome* host, const vexarun::DosboxExtras& extras = {}) {
  *host = RunHost(scene);
  Outcome dos = RunDosbox(scene, extras);
  ExpectAgreement(*host, dos);
  return dos;
}

bool AnyCaptureShows(const Outcome& o, const std::string& text) {
  for (const std::string& s : o.screens)
    for (int r = 1; r <= 25; ++r)
      if (CaptureRow(s, r).find(text) != std::string::npos) return true;
  return false;
}

TEST(DosStub, IsAnMzProgramReadyForAPayload) {
  Bytes stub = Stub();
  MzLayout info;
  std::string error;
  ASSERT_TRUE(pack::ReadMzHeader(stub, &info, &error)) << error;
  EXPECT_EQ(info.relocationCount, 0);
  EXPECT_EQ(info.relocationOffset, 0x1C);
  EXPECT_EQ(info.payloadOffset, 28u);
  EXPECT_EQ(info.imageEnd, stub.size());
  EXPECT_EQ(FindPayload(stub.data(), static_cast<uint32_t>(stub.size()), &info), PayloadFault::kNoRoom);
  // All the memory DOS has: RunProgram gives back what it does not need.
  EXPECT_EQ(stub[12] | stub[13] << 8, 0xFFFF);
  Bytes installer = InstallerOf(Product());
  ASSERT_TRUE(pack::ReadMzHeader(installer, &info, &error)) << error;
  EXPECT_EQ(FindPayload(installer.data(), static_cast<uint32_t>(installer.size()), &info), PayloadFault::kNone);
}

TEST_F(DosboxRun, WholeInstallationOfStoredAndCompressedFiles) {
  pack::Payload product = Product();
  Scene scene = SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nESC\n");
  Outcome host;
  Outcome dos = Both(scene, &host);
  EXPECT_EQ(dos.code, 0);
  auto tree = Tree(dos.c);
  for (const auto& f : product.files) EXPECT_EQ(tree["VEXA/" + f.name], std::string(f.data.begin(), f.data.end())) << f.name;
  EXPECT_EQ(dos.screens.size(), 5u);
}

// Strings that refer to themselves, which the DOS build copies a word at a
// time where their source lies two or more bytes behind: runs of one byte
// (the copy's distance 1 before it grows), of two and of three bytes, and
// a run broken every 1,000 bytes, each decoded to what went in.
TEST_F(DosboxRun, RepeatingStringsDecodeByteForByte) {
  auto repeat = [](const std::string& unit, size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(unit[i % unit.size()]);
    return b;
  };
  Bytes broken = repeat("x", 40000);
  for (size_t i = 999; i < broken.size(); i += 1000) broken[i] = static_cast<uint8_t>(i / 1000);
  pack::Payload product;
  product.requiredKb = 200;
  product.files = {File("ZEROS.DAT", Bytes(40000, 0), true), File("TWO.DAT", repeat("ab", 20001), true),
                   File("THREE.DAT", repeat("abc", 16385), true), File("BROKEN.DAT", broken, true)};
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nESC\n"), &host);
  EXPECT_EQ(dos.code, 0);
  auto tree = Tree(dos.c);
  for (const auto& f : product.files) EXPECT_EQ(tree["VEXA/" + f.name], std::string(f.data.begin(), f.data.end())) << f.name;
}

TEST_F(DosboxRun, EscAtThePromptsInstallsNothing) {
  for (const char* keys : {"ESC\n", "ENTER\nESC\n", "ENTER\nENTER\nESC\n"}) {
    SCOPED_TRACE(keys);
    Outcome host;
    Outcome dos = Both(SceneOf(InstallerOf(Product()), keys), &host);
    EXPECT_EQ(dos.code, 0);
    EXPECT_FALSE(Tree(dos.c).count("VEXA/README.TXT"));
  }
}

TEST_F(DosboxRun, EscTypedDuringTheCopyStopsBetweenFiles) {
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(Product()), "ENTER\nENTER\nENTER\npoll 3: ESC\n"), &host);
  EXPECT_EQ(dos.code, 0);
  auto tree = Tree(dos.c);
  EXPECT_TRUE(tree.count("VEXA/README.TXT"));
  EXPECT_FALSE(tree.count("VEXA/LAST.TXT"));
}

// A break is answered as Esc between two files: the file before it whole,
// nothing of the later ones, the teardown (a blank screen, the cursor
// shown), the exit code of an abandoned installation, the system's
// handlers given back (RunDosbox checks that for every run).
TEST_F(DosboxRun, CtrlCFoundByTheKeyCheckStopsBetweenFilesWithTheTeardown) {
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(Product()), "ENTER\nENTER\nENTER\npoll 2: code:3\n"), &host);
  EXPECT_EQ(dos.code, 0);
  auto tree = Tree(dos.c);
  auto text = [](size_t size, uint32_t seed) {
    Bytes b = Text(size, seed);
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(tree["VEXA/README.TXT"], text(3000, 1));
  EXPECT_EQ(tree["VEXA/MANUAL.TXT"], text(50000, 2));
  EXPECT_FALSE(tree.count("VEXA/SOUND.DRV"));
  ASSERT_FALSE(dos.screens.empty());
  const std::string& last = dos.screens.back();
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(CaptureRow(last, r), "") << "row " << r;
  EXPECT_EQ(last[4002], 2) << "the cursor is shown again";
}

TEST_F(DosboxRun, PathThatFailsPreparationWarns) {
  // A drive that does not exist, and a directory that cannot be made
  // because a file of that name is in the way.
  const char* keys[] = {
      "ENTER\nBACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE \"Q:\\X\" ENTER\nENTER\nESC\n",
      "ENTER\nEND \"\\SUB\" ENTER\nESC\n",
  };
  for (const char* k : keys) {
    SCOPED_TRACE(k);
    Scene scene = SceneOf(InstallerOf(Product()), k);
    scene.driveC["VEXA"] = Text(10, 1);
    Outcome host;
    Outcome dos = Both(scene, &host);
    EXPECT_EQ(dos.code, 0);
    EXPECT_TRUE(AnyCaptureShows(dos, "WARNING !"));
  }
}

TEST_F(DosboxRun, TooLittleFreeSpaceWarns) {
  pack::Payload product = Product();
  product.requiredKb = 640;
  Scene scene = SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nENTER\nESC\n");
  scene.diskFree['C'] = DiskSpace{1, 10, 512, 100};  // 5 KB free
  Outcome host;
  Outcome dos = Both(scene, &host);
  EXPECT_EQ(dos.code, 0);
  EXPECT_TRUE(AnyCaptureShows(dos, "WARNING !"));
  EXPECT_TRUE(AnyCaptureShows(dos, "640"));
}

TEST_F(DosboxRun, ConfigProgramRunsInTheInstallersPlace) {
  pack::Payload product = Product();
  product.files.push_back(File("CONFIG.EXE", ConfigProgram(), true));
  Scene scene = SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nENTER\n");
  Outcome dos = RunDosbox(scene);
  EXPECT_EQ(dos.code, 42);
  auto tree = Tree(dos.c);
  EXPECT_EQ(tree["VEXA/CONFIG.OUT"], "TAIL=00\r\nPATH=C:\\VEXA\\CONFIG.EXE\r\n");
  // The last capture, just before it starts, is the cleared screen that
  // the host engine ends with (it cannot start a DOS program).
  Outcome host = RunHost(scene);
  EXPECT_EQ(host.code, 0);
  ASSERT_FALSE(dos.screens.empty());
  EXPECT_EQ(dos.screens, host.screens);
}

// Product texts as vexapack puts them into the DOS stub: both engines show
// the same screens, and the final screen starts the program named there,
// or none.
TEST_F(DosboxRun, ProductTextsShowAlikeAndNameTheProgram) {
  struct Row {
    const char* what;
    std::vector<std::string> options;
    std::string welcomeRow3, finalRow3;
    int dosCode;
    bool programRan;
  } rows[] = {
      {"long name, notice, another program",
       {"--product", "Galactic Trade Routes Deluxe", "--maker", ", (C) 1996 Acme Soft Co", "--notice", "",
        "--config-program", "setup.exe"},
       "  Welcome to Galactic Trade Routes Deluxe 1.0", "  Galactic Trade Routes Deluxe is now installed", 42, true},
      // The default notice beside a name of 15 characters takes every row:
      // the welcome screen starts one row higher.
      {"a name of 15 with the default notice", {"--product", "Super Adventure"}, "  program.",
       "  Super Adventure is now installed in the", 42, true},
      {"no configuration program", {"--config-program", "none"}, "  Welcome to VEXA 1.0 installation program.",
       "  VEXA is now installed in the specified", 0, false},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string dir = testing_support::ScratchDir();
    testing_support::WriteFile(dir + "/NOTICE.TXT", Bytes{'F', 'r', 'e', 'e', '.', '\n'});
    testing_support::WriteFile(dir + "/README.TXT", Text(3000, 1));
    // The test program exits with 42 whichever name it has.
    testing_support::WriteFile(dir + "/CONFIG.EXE", ConfigProgram());
    testing_support::WriteFile(dir + "/SETUP.EXE", ConfigProgram());
    std::vector<std::string> args = {"build", "-o", dir + "/INSTALL.EXE"};
    for (std::string& o : row.options) args.push_back(o.empty() ? dir + "/NOTICE.TXT" : o);
    for (const char* f : {"/README.TXT", "/CONFIG.EXE", "/SETUP.EXE"}) args.push_back(dir + f);
    testing_support::ProcessResult built = testing_support::Vexapack(args);
    ASSERT_EQ(built.code, 0) << built.err;
    Scene scene = SceneOf(testing_support::ReadFile(dir + "/INSTALL.EXE"), "ENTER\nENTER\nENTER\nENTER\n");
    Outcome dos = RunDosbox(scene);
    Outcome host = RunHost(scene);
    EXPECT_EQ(dos.code, row.dosCode);
    EXPECT_EQ(host.code, 0);
    EXPECT_EQ(dos.screens, host.screens);
    ASSERT_GE(dos.screens.size(), 4u);
    // Window row 3, between the shade at both sides.
    auto windowRow3 = [](const std::string& screen) {
      std::string s = CaptureRow(screen, 8).substr(15, 50);
      return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(windowRow3(dos.screens[0]), row.welcomeRow3);
    EXPECT_EQ(windowRow3(dos.screens[3]), row.finalRow3);
    EXPECT_EQ(Tree(dos.c).count("VEXA/CONFIG.OUT"), row.programRan ? 1u : 0u);
  }
}

// A tree of two levels of folders: both engines make the same folders,
// put the same files in them and show the same list.
TEST_F(DosboxRun, FoldersOfTwoLevelsInstallAlike) {
  pack::Payload product;
  product.files = {File("README.TXT", Text(3000, 1), false), FolderRecord("DATA"),
                   File("LEVELS.DAT", Pattern(20000, 2), true), FolderRecord("DATA\\MAPS"),
                   File("E1M1.MAP", Text(17000, 3), true), FolderRecord("SOUND"), File("SB.DRV", Pattern(900, 4), false),
                   FolderRecord("\\"), File("LAST.TXT", Text(10, 5), false)};
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nESC\n"), &host);
  EXPECT_EQ(dos.code, 0);
  auto tree = Tree(dos.c);
  for (const char* f : {"VEXA/", "VEXA/DATA/", "VEXA/DATA/MAPS/", "VEXA/SOUND/"}) EXPECT_EQ(tree.count(f), 1u) << f;
  EXPECT_EQ(tree["VEXA/DATA/MAPS/E1M1.MAP"], std::string(product.files[4].data.begin(), product.files[4].data.end()));
  EXPECT_EQ(tree["VEXA/SOUND/SB.DRV"], std::string(product.files[6].data.begin(), product.files[6].data.end()));
  // Behind the destination's own record, back in the destination.
  EXPECT_EQ(tree["VEXA/LAST.TXT"], std::string(product.files[8].data.begin(), product.files[8].data.end()));
}

TEST_F(DosboxRun, ConfigProgramThatCannotStartEndsWithZero) {
  // None, a directory of that name, a file too large for a .COM program
  // without an MZ header, and a short text under the .EXE name, which DOS
  // would load as a .COM program and run: the installer starts an .EXE
  // only when it begins with MZ or ZM.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    pack::Payload product = Product();
    if (row == 2) product.files.push_back(File("CONFIG.EXE", Text(70000, 11), true));
    if (row == 3) product.files.push_back(File("CONFIG.EXE", Text(100, 13), false));
    Scene scene = SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nENTER\n");
    if (row == 1) scene.driveC["VEXA/CONFIG.EXE/KEEP.TXT"] = Text(10, 12);
    Outcome host;
    Outcome dos = Both(scene, &host);
    EXPECT_EQ(dos.code, 0);
  }
}

TEST_F(DosboxRun, ArgumentGivesExitCode1) {
  Scene scene = SceneOf(InstallerOf(Product()), "");
  scene.args = {"/X"};
  Outcome host;
  Outcome dos = Both(scene, &host);
  EXPECT_EQ(dos.code, 1);
  ASSERT_EQ(dos.screens.size(), 1u);
  EXPECT_EQ(CaptureRow(dos.screens[0], 1), "This install program does not need any parameters.c");
}

TEST_F(DosboxRun, VexarunCommandLineWritesCapturesAndExitCode) {
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/INSTALL.EXE", InstallerOf(Product()));
  testing_support::WriteFile(dir + "/keys.txt", Bytes());
  std::string command = std::string(VEXA_BUILD_DIR) + "/vexarun --dosbox --keys " + dir +
                        "/keys.txt --screens " + dir + "/s " + dir + "/INSTALL.EXE -- X";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  Bytes text = testing_support::ReadFile(dir + "/s/0001.txt");
  std::string first(text.begin(), text.end());
  first = first.substr(0, first.find('\n'));
  EXPECT_EQ(first.substr(0, 51), "This install program does not need any parameters.c");
  EXPECT_EQ(first.size(), 80u);
  EXPECT_EQ(testing_support::ReadFile(dir + "/s/0001.scr").size(), 4004u);
}

TEST_F(DosboxRun, EveryDefaultDirectoryVexapackAcceptsGivesTheSameTree) {
  const char* dirs[] = {"c:\\games\\v1.0\\{x}~$", "C:\\", "C:\\GAMES\\", "C:\\!#%&'()-\\@^_`.{}~",
                        "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEE"};
  for (const char* dir : dirs) {
    SCOPED_TRACE(dir);
    pack::Payload product = Product();
    product.files.resize(2);
    std::string why;
    ASSERT_TRUE(vexapack::CheckDefaultDir(dir, &product.defaultDir, &why)) << why;
    Outcome host;
    Outcome dos = Both(SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nESC\n"), &host);
    EXPECT_EQ(dos.code, 0);
    std::string folder = product.defaultDir.substr(3);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (!folder.empty() && folder.back() != '/') folder += '/';
    EXPECT_TRUE(Tree(dos.c).count(folder + "MANUAL.TXT")) << folder;
  }
}

TEST_F(DosboxRun, TheManualExampleWorksAsWritten) {
  testing_support::ManualExample e = testing_support::ReadManualExample();
  int ran = 0;
  for (const std::string& command : e.commands) {
    if (command.find("--dosbox") == std::string::npos) continue;
    SCOPED_TRACE(command);
    ++ran;
    testing_support::RanExample r = testing_support::RunAsWritten(e, command);
    EXPECT_EQ(r.result.code, 0) << r.result.err;
    EXPECT_EQ(testing_support::Names(r.dir + "/tmp/d/VEXA"),
              (std::vector<std::string>{"CHANGES.TXT", "DRIVERS.LST", "FAQ.TXT"}));
  }
  EXPECT_EQ(ran, 1);
}

TEST_F(DosboxRun, KeyScriptRunningOutGivesExitCode65) {
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(Product()), "ENTER\n"), &host);
  EXPECT_EQ(dos.code, 65);
}

TEST_F(DosboxRun, DamagedInstallerGivesExitCode4) {
  pack::Payload product = Product();
  pack::Layout layout;
  pack::EncodePayload(product, &layout);
  const size_t p = 28;  // the payload's offset on the DOS stub
  struct Damage {
    const char* what;
    size_t at;
    Bytes bytes;
  } damages[] = {
      {"a name with a path", p + layout.recordOffsets[5] + 4, {'.', '.', '\\', 'X', 0}},
      {"a first code of 256 or more", p + layout.dataOffsets[1], {0x2C, 0x01}},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes installer = InstallerOf(product);
    std::copy(d.bytes.begin(), d.bytes.end(), installer.begin() + static_cast<long>(d.at));
    Outcome host;
    Outcome dos = Both(SceneOf(installer, "ENTER\nENTER\nENTER\nENTER\n"), &host);
    EXPECT_EQ(dos.code, 4);
    EXPECT_TRUE(AnyCaptureShows(dos, "WARNING !"));
  }
}

// One rule for a record's name on both engines: a name that is no
// upper-case DOS 8.3 name fails (DOS itself would make A*.TXT, or cut
// RAND.BINX to RAND.BIN), as does a second record of a path, whose first
// stays installed; a plain header whose bytes 80-87 are not NUL is damage.
TEST_F(DosboxRun, RecordNamesSecondPathsAndADamagedTagFailAlike) {
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    pack::Payload product;
    product.checksums = row == 1;
    if (row == 0) {
      for (const char* name : {"A.TXT", "A*.TXT", "A .TXT", "RAND.BINX", "b.txt", "A.TXT", "C.TXT"})
        product.files.push_back(File(name, Text(50, static_cast<uint32_t>(product.files.size())), false));
    } else {
      product.files = {File("A.TXT", Text(50, 1), false), File("C.TXT", Text(50, 2), true)};
    }
    Bytes installer = InstallerOf(product);
    if (row == 1) installer[28 + kHeaderAnnouncement] ^= 0x01;  // "VXC1" becomes "WXC1"
    Outcome host;
    Outcome dos = Both(SceneOf(installer, "ENTER\nENTER\nENTER\nENTER\n"), &host);
    EXPECT_EQ(dos.code, 4);
    EXPECT_TRUE(AnyCaptureShows(dos, "WARNING !"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dos.c + "/VEXA"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "C.TXT"}));
    EXPECT_EQ(testing_support::ReadFile(dos.c + "/VEXA/A.TXT"), product.files[0].data);
  }
}

// The checksums in DOS: a sound installer with checksums installs; a
// damaged one ends on the damage warning with exit code 4, one whose
// announced length runs past the file before anything is created; the
// engines agree on every capture. (An installer cut inside its payload has
// lost its load image: DOS cannot start it.)
TEST_F(DosboxRun, ChecksumsFindDamageAsOnTheHost) {
  pack::Payload product = Product();
  product.checksums = true;
  pack::Layout layout;
  pack::EncodePayload(product, &layout);
  const size_t p = 28;  // the payload's offset on the DOS stub
  size_t sector = (p + layout.recordOffsets[3]) / 512 * 512;
  struct Case {
    const char* what;
    std::function<void(Bytes*)> damage;
    const char* keys;
    int code;
  } cases[] = {
      {"sound", [](Bytes*) {}, "ENTER\nENTER\nENTER\nESC\n", 0},
      {"a zeroed sector over a record",
       [sector](Bytes* b) { std::fill(b->begin() + sector, b->begin() + sector + 512, 0); },
       "ENTER\nENTER\nENTER\nENTER\n", 4},
      {"a compressed byte that still decodes", [&](Bytes* b) { (*b)[p + layout.dataOffsets[1]] ^= 1; },
       "ENTER\nENTER\nENTER\nENTER\n", 4},
      {"an announced length past the end of the file", [](Bytes* b) { (*b)[p + 86] ^= 0x10; }, "ENTER\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes installer = InstallerOf(product);
    c.damage(&installer);
    Outcome host;
    Outcome dos = Both(SceneOf(installer, c.keys), &host);
    EXPECT_EQ(dos.code, c.code);
    EXPECT_EQ(AnyCaptureShows(dos, "The installation file is damaged, so some"), c.code == 4);
  }
}

// Free conventional memory in KB as DOSBox's MEM reports it before the
// helper loads.
int FreeKb() {
  int kb = -1;
  vexarun::DosboxExtras extras;
  extras.before = {"mem > @:\\MEM.TXT"};
  extras.inspect = [&kb](const std::string& folder) {
    Bytes text = testing_support::ReadFile(folder + "/MEM.TXT");
    std::string s(text.begin(), text.end());
    size_t at = s.find("Kb free conventional");
    if (at != std::string::npos) kb = std::atoi(s.substr(s.rfind('\n', at) + 1).c_str());
  };
  Scene scene = SceneOf(Stub(), "");
  scene.args = {"X"};
  RunDosbox(scene, extras);
  return kb;
}

TEST_F(DosboxRun, StartsOnlyWithTheMemoryItNeeds) {
  // The layout table behind the stub's header: the data segment's place
  // and its size in paragraphs. DOS must hold the PSP, the code and it.
  Bytes stub = Stub();
  const size_t table = 32 + 4;
  int dataParagraph = stub[table + 4] | stub[table + 5] << 8;
  int dataParagraphs = stub[table + 12] | stub[table + 13] << 8;
  int neededKb = (256 + (dataParagraph + dataParagraphs) * 16 + 1023) / 1024;
  int freeKb = FreeKb();
  ASSERT_GT(freeKb, neededKb + 16);
  // The helper takes about 4 KB once loaded; leave room for that on both
  // sides of the line.
  struct Row {
    int leftKb;
    int code;
  } rows[] = {{neededKb - 10, 3}, {neededKb + 8, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.leftKb);
    vexarun::DosboxExtras extras;
    extras.before = {"loadfix -" + std::to_string(freeKb - row.leftKb)};
    Scene scene = SceneOf(InstallerOf(Product()), "");
    scene.args = {"X"};
    Outcome dos = RunDosbox(scene, extras);
    EXPECT_EQ(dos.code, row.code);
    ASSERT_EQ(dos.screens.size(), 1u);
    if (row.code == 3) {
      EXPECT_EQ(CaptureRow(dos.screens[0], 1), "Abnormal program termination");
    }
  }
}


Bytes HarnessProgram(const std::string& name) {
  return testing_support::ReadFile(std::string(VEXA_BUILD_DIR) + "/dos/" + name);
}

// Emulated seconds between the BIOS tick counts read just before and just
// after the installer runs in DOSBox; before is run ahead of the first
// reading.
double InstallerSeconds(Scene scene, const std::vector<std::string>& before = {}) {
  scene.driveC["TICKS.COM"] = HarnessProgram("TICKS.COM");
  scene.driveC["PITMODE2.COM"] = HarnessProgram("PITMODE2.COM");
  vexarun::DosboxExtras extras;
  extras.before = before;
  extras.before.push_back("C:\\TICKS.COM @:\\TICKS.BIN");
  extras.after = {"C:\\TICKS.COM @:\\TICKS.BIN"};
  Bytes ticks;
  extras.inspect = [&ticks](const std::string& folder) { ticks = testing_support::ReadFile(folder + "/TICKS.BIN"); };
  RunDosbox(scene, extras);
  if (ticks.size() != 8) return -1;
  auto at = [&ticks](size_t i) {
    return ticks[i] | ticks[i + 1] << 8 | ticks[i + 2] << 16 | static_cast<uint32_t>(ticks[i + 3]) << 24;
  };
  return (at(4) - at(0)) * 65536.0 / 1193182.0;
}

TEST_F(DosboxRun, PausesTakeTheirTimeWhateverModeTheTimerRunsIn) {
  // Esc at the welcome: the two wipes, 2.08 s of pauses, and little else.
  Scene scene = SceneOf(InstallerOf(Product()), "ESC\n");
  double mode3 = InstallerSeconds(scene);
  double mode2 = InstallerSeconds(scene, {"C:\\PITMODE2.COM"});
  EXPECT_NEAR(mode3, 2.08, 0.25);
  EXPECT_NEAR(mode2, mode3, 0.12);
}


TEST_F(DosboxRun, KeysFromARedirectedFileDoNotHoldUpTheCopy) {
  // SETUP.EXE < KEYS.BIN with three carriage returns: the welcome, the
  // directory, the confirmation; then the file has ended.
  pack::Payload product = Product();
  vexarun::DosboxExtras extras;
  extras.input = "\r\r\r";
  Outcome dos = RunDosbox(SceneOf(InstallerOf(product), ""), extras);
  auto tree = Tree(dos.c);
  for (const auto& f : product.files) EXPECT_TRUE(tree.count("VEXA/" + f.name)) << f.name;
  EXPECT_EQ(dos.code, 0);
}


TEST_F(DosboxRun, CreatingADeviceFailsInTheDosBuild) {
  // DEVPROBE.COM's exit code: bit k set when CreateFile failed for NUL,
  // CON.TXT, LPT1.DAT, EMMXXXX0 and PROBE.TXT (the one plain file).
  Scene scene = SceneOf(HarnessProgram("DEVPROBE.COM"), "");
  vexarun::DosboxExtras extras;
  extras.settings = {"[dos]", "ems=true"};
  Outcome dos = RunDosbox(scene, extras);
  EXPECT_EQ(dos.code, 0x0F);
  EXPECT_EQ(Tree(dos.c), (std::map<std::string, std::string>{{"PROBE.TXT", ""}}));
}

TEST_F(DosboxRun, DeviceNamesFailWithoutTheirDataReachingTheDevice) {
  // DOS's own devices, with and without an extension, and a loaded
  // driver's: DOSBox's expanded memory manager declares EMMXXXX0.
  pack::Payload product = Product();
  product.files[1].name = "CON";
  product.files[3].name = "NUL.TXT";
  product.files[5].name = "EMMXXXX0.INI";
  // A capture after the sixth file shows the list.
  Scene scene = SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\npoll 6:\nENTER\n");
  scene.drivers = {"EMMXXXX0"};
  vexarun::DosboxExtras extras;
  extras.settings = {"[dos]", "ems=true"};
  Outcome host;
  Outcome dos = Both(scene, &host, extras);
  EXPECT_EQ(dos.code, 4);
  ASSERT_EQ(dos.screens.size(), 6u);
  std::vector<std::string> list;
  for (int row = 10; row <= 15; ++row) {
    std::string line = CaptureRow(dos.screens[3], row).substr(15, 50);
    list.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(list, (std::vector<std::string>{"  README.TXT [ok]", "  CON [failed]", "  SOUND.DRV [ok]",
                                            "  NUL.TXT [failed]", "  FAQ.TXT [ok]", "  EMMXXXX0.INI [failed]"}));
  EXPECT_TRUE(AnyCaptureShows(dos, "WARNING !"));
  auto tree = Tree(dos.c);
  EXPECT_TRUE(tree.count("VEXA/README.TXT"));
  EXPECT_TRUE(tree.count("VEXA/LAST.TXT"));
  for (const char* name : {"VEXA/CON", "VEXA/NUL.TXT", "VEXA/EMMXXXX0.INI"}) EXPECT_FALSE(tree.count(name)) << name;
}

TEST_F(DosboxRun, BiosAndDosCallsMayChangeEveryRegisterTheyDoNotAnswerIn) {
  // The helper hands back every INT 21h and INT 10h call of the installer
  // with the high halves of all 32-bit registers, SI, DI, BP and the
  // segment registers changed. A whole installation, a warning and a
  // stop during the copy come out as on the host engine.
  pack::Payload damaged = Product();
  damaged.files[2].name = "NUL";
  struct Case {
    const char* what;
    pack::Payload payload;
    const char* keys;
  } cases[] = {
      {"installed", Product(), "ENTER\nENTER\nENTER\nESC\n"},
      {"warning", damaged, "ENTER\nENTER\nENTER\nENTER\n"},
      {"stopped", Product(), "ENTER\nEND \"\\SUB\" ENTER\nENTER\npoll 4: ESC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = SceneOf(InstallerOf(c.payload), c.keys);
    vexarun::DosboxExtras extras;
    extras.clobberRegisters = true;
    Outcome host;
    Both(scene, &host, extras);
  }
  // Starting the configuration program, which changes registers of its own.
  pack::Payload product = Product();
  product.files.push_back(File("CONFIG.EXE", ConfigProgram(), true));
  vexarun::DosboxExtras extras;
  extras.clobberRegisters = true;
  Outcome dos = RunDosbox(SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nENTER\n"), extras);
  EXPECT_EQ(dos.code, 42);
}

TEST_F(DosboxRun, MonochromeAdapterShowsTheSameScreens) {
  // A Hercules card in text mode 7: the screen lives at B000h.
  pack::Payload product = Product();
  product.files[3].name = "NUL";
  for (const char* keys : {"ENTER\nENTER\nENTER\nESC\n", "ENTER\nENTER\nENTER\npoll 3:\nENTER\n"}) {
    SCOPED_TRACE(keys);
    Scene scene = SceneOf(InstallerOf(product), keys);
    vexarun::DosboxExtras extras;
    extras.settings = {"[dosbox]", "machine=hercules"};
    Outcome host;
    Outcome dos = Both(scene, &host, extras);
    EXPECT_EQ(dos.code, 4);
    EXPECT_TRUE(AnyCaptureShows(dos, "VEXA Installation"));
  }
}

// DOS keeps a directory's path from the root to 64 characters; below
// C:\GAMES\VEXADEMO (15) a folder path of 48 fits and one of 49 does not,
// nor one of 64, which DOSBox would begin and fail part of the way down.
// The installer fails both before anything of them is made, alike on both
// engines.
TEST_F(DosboxRun, FoldersPastDosPathLimitFailAlikeWithNothingMade) {
  std::string fits = testing_support::NestedFolderPath("FITS", 4, "ABCDEFG"),
              past = testing_support::NestedFolderPath("PAST", 5),
              longest = testing_support::NestedFolderPath("LONG", 6, "ABCDE");
  pack::Payload product;
  product.defaultDir = "C:\\GAMES\\VEXADEMO";
  product.files = {FolderRecord(fits),    File("A.TXT", Text(100, 1), false), FolderRecord(past),
                   File("B.TXT", Text(100, 2), true), FolderRecord(longest), File("C.TXT", Text(100, 3), false),
                   FolderRecord("\\"),     File("D.TXT", Text(100, 4), false)};
  Outcome host;
  Outcome dos = Both(SceneOf(InstallerOf(product), "ENTER\nENTER\nENTER\nENTER\n"), &host);
  EXPECT_EQ(dos.code, 4);
  auto tree = Tree(dos.c);
  std::string made = "GAMES/VEXADEMO/" + fits;
  std::replace(made.begin(), made.end(), '\\', '/');
  EXPECT_EQ(tree.count(made + "/A.TXT"), 1u);
  EXPECT_EQ(tree.count("GAMES/VEXADEMO/D.TXT"), 1u);
  for (const auto& entry : tree) {
    EXPECT_NE(entry.first.rfind("GAMES/VEXADEMO/PAST", 0), 0u) << entry.first;
    EXPECT_NE(entry.first.rfind("GAMES/VEXADEMO/LONG", 0), 0u) << entry.first;
  }
}

// DOSBox's own limit, which the host engine keeps: at most 80 characters
// from the root for a directory or a file. Below a start directory of 69, a
// typed destination of 10 characters is made (80) and its files are not
// (82 and more); one of 11 is not made. Both engines say so alike.
TEST_F(DosboxRun, DosboxsPathLimitHoldsAlikeOnBothEngines) {
  std::string start = "C:\\GAMES", driveC = "GAMES";
  for (int i = 0; i < 7; ++i) {
    start += "\\ABCDEFGH";
    driveC += "/ABCDEFGH";
  }
  ASSERT_EQ(start.size(), 2u + 69);
  const std::string erase = "BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE ";
  struct Case {
    const char* typed;
    bool made;
  } cases[] = {{"ABCDEFGH.I", true}, {"ABCDEFGH.IJ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Scene scene = SceneOf(InstallerOf(Product()),
                          "ENTER\n" + erase + "\"" + c.typed + "\" ENTER\nENTER\nENTER\nESC\n");
    scene.start = start;
    scene.driveC[driveC + "/KEEP.TXT"] = Text(10, 1);
    Outcome host;
    Outcome dos = Both(scene, &host);
    auto tree = Tree(dos.c);
    EXPECT_EQ(tree.count(driveC + "/" + c.typed + "/"), c.made ? 1u : 0u);
    EXPECT_EQ(AnyCaptureShows(dos, "WARNING !"), true);
    for (const auto& entry : tree) EXPECT_EQ(entry.first.find("README.TXT"), std::string::npos) << entry.first;
  }
}

}  // namespace
