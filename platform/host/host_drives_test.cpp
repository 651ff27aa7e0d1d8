// The DOS side of the host emulation: drives, names, files and programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::WriteFile;

class HostDrives : public ::testing::Test {
 protected:
  host::Machine machine;
  host::Binding bound{machine};
  std::string c, d;
  void SetUp() override {
    std::string dir = ScratchDir();
    c = dir + "/c";
    d = dir + "/d";
    std::filesystem::create_directories(c + "/Games/old");
    std::filesystem::create_directories(d);
    host::Config cfg;
    cfg.drives = {{'C', c}, {'D', d}};
    cfg.start = "C:\\";
    ASSERT_TRUE(machine.Start(cfg, nullptr));
  }
};

TEST_F(HostDrives, NamesAreFoundWithoutRegardToCaseAndCreatedInUpperCase) {
  EXPECT_EQ(ChangeDir("games\\OLD"), 0);
  EXPECT_EQ(machine.drives.CurrentDirectory('C'), "\\GAMES\\OLD");
  EXPECT_EQ(MakeDir("new"), 0);
  EXPECT_TRUE(Exists(c + "/Games/old/NEW"));
  EXPECT_EQ(MakeDir("NEW"), -1);  // exists already
  int16_t h = CreateFile("readme.txt", kAttributeArchive);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "hi", 2), 2);
  EXPECT_EQ(Close(h), 0);
  EXPECT_EQ(ReadFile(c + "/Games/old/README.TXT"), (testing_support::Bytes{'h', 'i'}));
  // Long names are cut to 8.3, as DOS does.
  EXPECT_EQ(MakeDir("LONGDIRECTORYNAME.EXTRA"), 0);
  EXPECT_TRUE(Exists(c + "/Games/old/LONGDIRE.EXT"));
  EXPECT_EQ(MakeDir("A.B.C"), -1);
  EXPECT_EQ(ChangeDir("..\\.."), 0);
  EXPECT_EQ(machine.drives.CurrentDirectory('C'), "\\");
}

TEST_F(HostDrives, EachDriveKeepsItsOwnDirectory) {
  EXPECT_EQ(ChangeDir("\\GAMES"), 0);
  SelectDrive(3);
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(MakeDir("X"), 0);
  EXPECT_EQ(ChangeDir("X"), 0);
  EXPECT_EQ(ChangeDir("C:OLD"), 0);  // C's directory changes, D stays current
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(machine.drives.CurrentDirectory('C'), "\\GAMES\\OLD");
  EXPECT_EQ(machine.drives.CurrentDirectory('D'), "\\X");
  SelectDrive(7);  // no drive H: nothing changes
  SelectDrive(-1);
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(ChangeDir("Q:\\"), -1);
}

TEST_F(HostDrives, CreateFailsOverReadOnlyFilesAndDirectories) {
  WriteFile(c + "/LOCKED.TXT", {'k'});
  chmod((c + "/LOCKED.TXT").c_str(), 0444);
  EXPECT_EQ(CreateFile("LOCKED.TXT", kAttributeArchive), -1);
  EXPECT_EQ(ReadFile(c + "/LOCKED.TXT"), (testing_support::Bytes{'k'}));
  EXPECT_EQ(CreateFile("GAMES", kAttributeArchive), -1);
  EXPECT_EQ(CreateFile("NOWHERE\\F.TXT", kAttributeArchive), -1);
  EXPECT_EQ(OpenRead("GAMES"), -1);
  EXPECT_EQ(machine.files.OpenHandles(), 0);
}

TEST_F(HostDrives, SeekTellAndShortReads) {
  WriteFile(c + "/DATA.BIN", testing_support::Pattern(100, 1));
  int16_t h = OpenRead("c:\\data.bin");
  ASSERT_GE(h, 0);
  uint8_t buf[64];
  EXPECT_EQ(Seek(h, 90, kSeekStart), 90);
  EXPECT_EQ(Read(h, buf, 64), 10);
  EXPECT_EQ(Read(h, buf, 64), 0);
  EXPECT_EQ(Tell(h), 100);
  EXPECT_EQ(Seek(h, -10, kSeekEnd), 90);
  EXPECT_EQ(FileSize(h), 100);
  EXPECT_EQ(Tell(h), 90);
  EXPECT_EQ(Write(h, buf, 1), -1);  // opened for reading only
  EXPECT_EQ(Close(h), 0);
  EXPECT_EQ(Close(h), -1);
  EXPECT_EQ(Read(h, buf, 1), -1);
  EXPECT_EQ(FileSize(h), -1);
}

TEST_F(HostDrives, DiskFreeCountsInSixteenBits) {
  DiskSpace s;
  DiskFree(3, &s);
  EXPECT_NE(s.sectorsPerCluster, 0xFFFF);
  EXPECT_EQ(s.bytesPerSector, 512);
  EXPECT_LE(s.availableClusters, s.totalClusters);
  DiskFree(9, &s);  // no drive I:
  EXPECT_EQ(s.sectorsPerCluster, 0xFFFF);
}

TEST_F(HostDrives, RunProgramRefusesWhatTheHostCannotRun) {
  WriteFile(c + "/CONFIG.EXE", {'M', 'Z', 0, 0});
  WriteFile(c + "/Games/SETUP.EXE", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
  // Host programs off: nothing starts, and a file that is there is noted.
  for (bool hostPrograms : {false, true}) {
    SCOPED_TRACE(hostPrograms);
    host::Config cfg;
    cfg.drives = {{'C', c}};
    cfg.start = "C:\\GAMES";
    cfg.runHostPrograms = hostPrograms;
    ASSERT_TRUE(machine.Start(cfg, nullptr));
    EXPECT_EQ(RunProgram("MISSING.EXE"), -1);
    EXPECT_EQ(RunProgram("OLD"), -1);
    EXPECT_EQ(machine.refusedProgram, "");
    if (!hostPrograms) {
      EXPECT_EQ(RunProgram("setup.exe"), -1);
      EXPECT_EQ(machine.refusedProgram, "C:\\GAMES\\SETUP.EXE");
    }
    EXPECT_EQ(ChangeDir("\\"), 0);
    EXPECT_EQ(RunProgram("CONFIG.EXE"), -1);
    if (!hostPrograms) {
      EXPECT_EQ(machine.refusedProgram, "C:\\CONFIG.EXE");
    }
  }
}

TEST(HostFaults, AllocationAndWriteFaults) {
  host::Machine machine;
  host::Binding bound(machine);
  host::Config cfg;
  cfg.drives = {{'C', ScratchDir()}};
  cfg.start = "C:\\";
  ASSERT_TRUE(machine.Start(cfg, nullptr));
  machine.faults.allocationsLeft = 1;
  void* first = Allocate(24576);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(Allocate(24576), nullptr);
  EXPECT_EQ(machine.heap.Outstanding(), 1);
  Free(first);
  EXPECT_EQ(machine.heap.Outstanding(), 0);
  machine.faults.diskBytesLeft = 5;
  int16_t h = CreateFile("F", kAttributeArchive);
  EXPECT_EQ(Write(h, "abcdefgh", 8), 5);
  EXPECT_EQ(Write(h, "ab", 2), 0);
  Close(h);
  machine.faults.failCreate = {"G.TXT"};
  EXPECT_EQ(CreateFile("g.txt", kAttributeArchive), -1);
}

TEST(HostStart, RefusesMissingFoldersAndStartDirectories) {
  host::Machine machine;
  host::Config cfg;
  cfg.drives = {{'C', "/nonexistent/vexa"}};
  std::string error;
  EXPECT_FALSE(machine.Start(cfg, &error));
  EXPECT_NE(error.find("/nonexistent/vexa"), std::string::npos);
  cfg.drives = {{'C', ScratchDir()}};
  cfg.start = "C:\\NOPE";
  EXPECT_FALSE(machine.Start(cfg, &error));
}

}  // namespace

namespace {

// A drive with a set of disks: the key script's disk lines change the disk
// just before the line after them is typed, at a prompt or at a poll, and
// an empty drive resolves nothing.
TEST(HostDisks, DiskLinesChangeTheDiskWhenTheNextLineIsTyped) {
  std::string dir = ScratchDir();
  for (const char* disk : {"d1", "d2"}) std::filesystem::create_directories(dir + "/" + disk);
  WriteFile(dir + "/d1/ONE.TXT", {'1'});
  WriteFile(dir + "/d2/TWO.TXT", {'2'});
  host::Config cfg;
  cfg.drives = {{'A', dir + "/d1"}};
  cfg.disks = {{'A', {dir + "/d1", dir + "/d2"}}};
  std::string error;
  ASSERT_TRUE(host::ParseKeyScript("disk A: 2\n\"x\"\ndisk A: empty\npoll 2: \"y\"\ndisk A: 1\n\"z\"\n",
                                   &cfg.keys, &error));
  host::Machine machine;
  host::Binding bound(machine);
  ASSERT_TRUE(machine.Start(cfg, &error)) << error;
  EXPECT_EQ(machine.drives.DisksOfDrive('A'), 2);
  EXPECT_EQ(machine.drives.DisksOfDrive('C'), 0);
  EXPECT_EQ(machine.drives.HostPath("A:\\ONE.TXT"), dir + "/d1/ONE.TXT");
  EXPECT_EQ(KeyWaiting(), 0);  // the first line is typed at a prompt only
  EXPECT_EQ(machine.drives.DiskInDrive('A'), 1);
  int16_t one = OpenRead("A:\\ONE.TXT");
  ASSERT_GE(one, 0);
  EXPECT_EQ(ReadKey(), 'x');
  // A file left open on the disk taken out reads nothing more.
  char byte;
  EXPECT_EQ(Read(one, &byte, 1), -1);
  EXPECT_EQ(machine.files.OpenHandles(), 0);
  EXPECT_EQ(machine.drives.DiskInDrive('A'), 2);
  EXPECT_EQ(machine.drives.HostPath("A:\\ONE.TXT"), "");
  EXPECT_EQ(machine.drives.HostPath("A:\\TWO.TXT"), dir + "/d2/TWO.TXT");
  EXPECT_EQ(KeyWaiting(), 1);
  EXPECT_EQ(machine.drives.DiskInDrive('A'), 0);
  EXPECT_EQ(machine.drives.HostPath("A:\\TWO.TXT"), "");
  EXPECT_EQ(ChangeDir("A:\\"), -1);
  DiskSpace space;
  DiskFree(1, &space);
  EXPECT_EQ(space.sectorsPerCluster, 0xFFFF);
  EXPECT_EQ(ReadKey(), 'y');
  EXPECT_EQ(ReadKey(), 'z');
  EXPECT_EQ(machine.drives.DiskInDrive('A'), 1);
  EXPECT_FALSE(machine.ChangeDisk('A', 3));
  EXPECT_TRUE(machine.ChangeDisk('A', 2));
  EXPECT_EQ(machine.drives.HostPath("A:\\TWO.TXT"), dir + "/d2/TWO.TXT");
}

}  // namespace

namespace {

// DOSBox's limits, which the host engine keeps: a path of at most 79
// characters as given, and at most 80 from the root for what it names.
TEST_F(HostDrives, PathsPastDosboxsLimitsAreRefused) {
  // \GAMES and seven folders of eight letters: 69 characters from the root.
  std::string deep = "\\GAMES";
  for (int i = 0; i < 7; ++i) {
    deep += "\\ABCDEFGH";
    ASSERT_EQ(MakeDir(deep.c_str()), 0) << deep;
  }
  ASSERT_EQ(deep.size(), 69u);
  ASSERT_EQ(ChangeDir(deep.c_str()), 0);
  struct Case {
    std::string name;  // below the 69-character directory
    bool fits;         // 80 characters from the root or fewer
  } cases[] = {{"ABCDEFG.I", true}, {"ABCDEFGH.I", true}, {"ABCDEFGH.IJ", false}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MakeDir(row.name.c_str()) == 0, row.fits);
    EXPECT_EQ(ChangeDir(row.name.c_str()) == 0, row.fits);
    if (row.fits) {
      EXPECT_EQ(CreateFile("F", kAttributeArchive), -1);  // 82 or more
      EXPECT_EQ(ChangeDir(".."), 0);
    }
    std::string file = "F" + row.name.substr(1);
    int16_t h = CreateFile(file.c_str(), kAttributeArchive);
    EXPECT_EQ(h >= 0, row.fits);
    if (h >= 0) {
      Close(h);
      EXPECT_GE(OpenRead(file.c_str()), 0);
    }
  }
  // As given: 79 characters reach what they name, 80 do not.
  EXPECT_EQ(ChangeDir((deep + "\\ABCDEFG.I").c_str()), 0);
  EXPECT_EQ(ChangeDir((deep + "\\ABCDEFGH.I").c_str()), -1);
  EXPECT_EQ(ChangeDir(("C:" + deep + "\\ABCDEFG.I").c_str()), -1);
}

}  // namespace
