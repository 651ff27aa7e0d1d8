// The destination preparation against host drives C: and D:, each row
// checking the result, the current drive and directory, and the
// directories made.
#include "installer/destination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Exists;
using testing_support::ScratchDir;
using testing_support::WriteFile;

// Drive C: holds \OLD\INNER and the file \OLD\FILE.TXT; drive D: holds
// \SUB. The machine starts in D:\SUB and then makes C: current (at its
// root), so that D: keeps \SUB as its own current directory.
struct Drives {
  std::string c, d;
};

Drives StartDrives(host::Machine& machine) {
  Drives drives;
  std::string dir = ScratchDir();
  drives.c = dir + "/c";
  drives.d = dir + "/d";
  std::filesystem::create_directories(drives.c + "/OLD/INNER");
  std::filesystem::create_directories(drives.d + "/SUB");
  WriteFile(drives.c + "/OLD/FILE.TXT", {'x'});
  host::Config cfg;
  cfg.drives['C'] = drives.c;
  cfg.drives['D'] = drives.d;
  cfg.start = "D:\\SUB";
  std::string error;
  EXPECT_TRUE(machine.Start(cfg, &error)) << error;
  SelectDrive(2);
  return drives;
}

struct Row {
  std::string path;
  int result;  // the DestinationResult's value
  char drive;           // current drive afterwards
  std::string cDir;     // current directory of C: afterwards
  std::string dDir;     // current directory of D: afterwards
  std::vector<std::string> made;  // host paths below the drives that now exist
};

const std::string k65(65, 'L');
const std::string k66(66, 'L');

const Row kRows[] = {
    {"", 0, 'C', "\\", "\\SUB", {}},
    {"D:", 0, 'D', "\\", "\\SUB", {}},
    {"D:\\", 0, 'D', "\\", "\\", {}},
    {"D:NAME", 0, 'D', "\\", "\\SUB\\NAME", {"d/SUB/NAME"}},
    {"d:\\x", 0, 'D', "\\", "\\X", {"d/X"}},
    {"\\NEW", 0, 'C', "\\NEW", "\\SUB", {"c/NEW"}},
    {"OLD\\INNER", 0, 'C', "\\OLD\\INNER", "\\SUB", {}},
    {"C:\\OLD\\NEW\\DEEP", 0, 'C', "\\OLD\\NEW\\DEEP", "\\SUB", {"c/OLD/NEW", "c/OLD/NEW/DEEP"}},
    {"C:\\NEW\\", 0, 'C', "\\NEW", "\\SUB", {"c/NEW"}},
    // DOS reads '/' as a separator, and one that opens a component as the
    // root, and "." and ".." lead out of the folder just made: the walk
    // would make folders the destination does not lie in.
    {"C:\\a/b", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\NEW\\/ROOT", -5, 'C', "\\", "\\SUB", {}},
    {"C:/NEW", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\NEW\\..\\OTHER", -5, 'C', "\\", "\\SUB", {}},
    {"D:..\\NEW", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\NEW\\.\\X", -5, 'C', "\\", "\\SUB", {}},
    {"D:.", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\NEW\\...", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\.NEW\\X..", -3, 'C', "\\", "\\SUB", {}},
    {"Q:\\VEXA", -1, 'C', "\\", "\\SUB", {}},
    {"1:\\VEXA", -1, 'C', "\\", "\\SUB", {}},
    {"\xE9:\\VEXA", -1, 'C', "\\", "\\SUB", {}},
    {"D:\\\\VEXA", -5, 'C', "\\", "\\SUB", {}},
    {"\\\\VEXA", -5, 'C', "\\", "\\SUB", {}},
    {"D:\\NEW\\\\X", -5, 'C', "\\", "\\SUB", {}},
    {":VEXA", -5, 'C', "\\", "\\SUB", {}},
    {"D:\\NEW:", -5, 'C', "\\", "\\SUB", {}},
    {"DD:\\NEW", -5, 'C', "\\", "\\SUB", {}},
    {"D:\\NEW\\A*B", -5, 'C', "\\", "\\SUB", {}},
    {"D:\\NEW=", -5, 'C', "\\", "\\SUB", {}},
    {"C:\\OLD\\FILE.TXT", -3, 'C', "\\OLD", "\\SUB", {}},
    {"D:\\NEW1\\NEW2\\A.B.C\\NEW3", -3, 'D', "\\", "\\NEW1\\NEW2", {"d/NEW1", "d/NEW1/NEW2"}},
    // 65 characters fit the component buffer (DOS then cuts the name to 8).
    {"D:" + k65, 0, 'D', "\\", "\\SUB\\LLLLLLLL", {"d/SUB/LLLLLLLL"}},
    {"D:\\NEW\\" + k65 + "\\X", 0, 'D', "\\", "\\NEW\\LLLLLLLL\\X",
     {"d/NEW", "d/NEW/LLLLLLLL", "d/NEW/LLLLLLLL/X"}},
    {"D:\\NEW\\" + k66, -5, 'C', "\\", "\\SUB", {}},
    {k66 + "\\X", -5, 'C', "\\", "\\SUB", {}},
};

size_t DirectoriesBelow(const std::string& folder) {
  size_t n = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(folder)) n += e.is_directory();
  return n;
}

TEST(PrepareDestination, TableOfPaths) {
  for (const Row& row : kRows) {
    SCOPED_TRACE("path \"" + row.path + "\"");
    host::Machine machine;
    host::Binding bound(machine);
    Drives drives = StartDrives(machine);
    EXPECT_EQ(static_cast<int>(PrepareDestination(row.path.c_str())), row.result);
    EXPECT_EQ(machine.drives.CurrentLetter(), row.drive);
    EXPECT_EQ(machine.drives.CurrentDirectory('C'), row.cDir);
    EXPECT_EQ(machine.drives.CurrentDirectory('D'), row.dDir);
    for (const std::string& made : row.made)
      EXPECT_TRUE(std::filesystem::is_directory(
          (made[0] == 'c' ? drives.c : drives.d) + made.substr(1)))
          << made;
    // c, c/OLD, c/OLD/INNER, d and d/SUB, and only the row's own besides.
    std::string top = std::filesystem::path(drives.c).parent_path().string();
    EXPECT_EQ(DirectoriesBelow(top), 5 + row.made.size());
  }
}

TEST(PrepareDestination, RootOrNewDirectoryThatCannotBeEntered) {
  host::Machine machine;
  host::Binding bound(machine);
  Drives drives = StartDrives(machine);
  machine.faults.failChangeDir = {"\\"};
  EXPECT_EQ(PrepareDestination("D:\\VEXA"), DestinationResult::kNoRoot);
  EXPECT_EQ(machine.drives.CurrentLetter(), 'D');
  EXPECT_EQ(machine.drives.CurrentDirectory('D'), "\\SUB");
  EXPECT_FALSE(Exists(drives.d + "/VEXA"));
  drives = StartDrives(machine);
  machine.faults.failChangeDir = {"NEW"};
  EXPECT_EQ(PrepareDestination("C:\\OLD\\NEW\\DEEP"), DestinationResult::kNotEntered);
  EXPECT_EQ(machine.drives.CurrentDirectory('C'), "\\OLD");
  EXPECT_TRUE(std::filesystem::is_directory(drives.c + "/OLD/NEW"));
  EXPECT_FALSE(Exists(drives.c + "/OLD/NEW/DEEP"));
}

TEST(PrepareDestination, NullPathChangesNothing) {
  host::Machine machine;
  host::Binding bound(machine);
  StartDrives(machine);
  EXPECT_EQ(PrepareDestination(nullptr), DestinationResult::kOk);
  EXPECT_EQ(machine.drives.CurrentLetter(), 'C');
  EXPECT_EQ(machine.drives.CurrentDirectory('C'), "\\");
}

TEST(PrepareDestination, NextCallStartsWhereAFailedOneStopped) {
  host::Machine machine;
  host::Binding bound(machine);
  Drives drives = StartDrives(machine);
  ASSERT_EQ(PrepareDestination("D:\\NEW1\\A.B.C"), DestinationResult::kNotMade);
  // Relative: resolved inside the directory where the failure stopped.
  EXPECT_EQ(PrepareDestination("REL"), DestinationResult::kOk);
  EXPECT_EQ(machine.drives.CurrentDirectory('D'), "\\NEW1\\REL");
  // A leading backslash is not affected.
  EXPECT_EQ(PrepareDestination("\\TOP"), DestinationResult::kOk);
  EXPECT_EQ(machine.drives.CurrentDirectory('D'), "\\TOP");
  EXPECT_TRUE(Exists(drives.d + "/NEW1/REL"));
  EXPECT_TRUE(Exists(drives.d + "/TOP"));
}

}  // namespace
