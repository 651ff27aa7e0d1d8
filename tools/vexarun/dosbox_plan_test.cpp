// The plan of a DOSBox run without DOSBox: the drive letters it takes and
// the runs it refuses before anything is written.
#include "tools/vexarun/dosbox_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_machine.h"
#include "tools/vexarun/dosbox_run.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WriteFile;

// Members initialise in declaration order, so dir has to stay first: the other paths are built
// from it. The folders are really created because the plan compares them with fs::equivalent,
// which can match only paths that exist.
struct Folders {
  std::string dir = ScratchDir();
  std::string a = dir + "/a", c = dir + "/c", other = dir + "/other";
  std::string installer = a + "/INSTALL.EXE";
  Folders() {
    for (const std::string& d : {a, c, other}) std::filesystem::create_directories(d);
    WriteFile(installer, testing_support::StubExe());
  }
};

// cfg is taken by value, so a test can pass a temporary and its own copy stays unchanged.
bool Plan(const vexarun::Options& options, host::Config cfg, vexarun::DosboxPlan* plan,
          vexarun::DosboxRefusal* refusal) {
  cfg.installerPath = options.installer;
  return vexarun::PlanDosboxRun(options, cfg, plan, refusal);
}

// In the third case neither A: nor C: holds the installer, so runDrive falls back to 0. The helper
// takes Y: first, then the search from B: upward finds B: unmapped and gives it the installer's
// folder. In the fourth case Y: is taken, so the downward search stops at X:.
TEST(DosboxPlan, DriveLettersForTheInstallerAndTheHelper) {
  Folders f;
  struct Case {
    const char* what;
    std::map<char, std::string> drives;
    char runDrive, helperDrive;
    std::map<char, std::string> mounts;
  } cases[] = {
      {"its folder as A:", {{'C', f.c}}, 'A', 'Y', {{'A', f.a}, {'C', f.c}}},
      {"the mapped drive that holds it", {{'A', f.other}, {'C', f.a}}, 'C', 'Y', {{'A', f.other}, {'C', f.a}}},
      {"the first free letter from B:", {{'A', f.other}, {'C', f.c}}, 'B', 'Y',
       {{'A', f.other}, {'B', f.a}, {'C', f.c}}},
      {"the helper below a mapped Y:", {{'C', f.c}, {'Y', f.other}}, 'A', 'X',
       {{'A', f.a}, {'C', f.c}, {'Y', f.other}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vexarun::Options options;
    options.installer = f.installer;
    host::Config cfg;
    cfg.drives = c.drives;
    vexarun::DosboxPlan plan;
    vexarun::DosboxRefusal refusal;
    ASSERT_TRUE(Plan(options, cfg, &plan, &refusal)) << refusal.message;
    EXPECT_EQ(plan.runDrive, c.runDrive);
    EXPECT_EQ(plan.helperDrive, c.helperDrive);
    EXPECT_EQ(plan.dosName, "INSTALL.EXE");
    std::map<char, std::string> mounts;
    for (const auto& [letter, mount] : plan.mounts) mounts[letter] = mount.path;
    // Comparing whole maps also fails on a surplus letter, which shows that the helper's drive is
    // not among the mounts.
    EXPECT_EQ(mounts, c.mounts);
  }
}

TEST(DosboxPlan, RunsItCannotCarryAreRefused) {
  Folders f;
  // INSTALLER has nine characters, one more than 8.3 allows. The file must exist, as a missing one
  // is refused before its name is looked at.
  std::string longName = f.a + "/INSTALLER.EXE";
  WriteFile(longName, testing_support::StubExe());
  std::map<char, std::string> full;
  // A: holds the installer, so the run drive is settled. With D: to Y: all mapped, helperDrive
  // stays 0, and that alone brings the refusal.
  for (char l = 'A'; l <= 'Y'; ++l) full[l] = l == 'A' ? f.a : f.other;
  struct Case {
    std::string installer;
    std::vector<std::string> args;
    std::map<char, std::string> drives;
    int code;
    std::string message;
  } cases[] = {
      {f.dir + "/MISSING.EXE", {}, {}, 64, f.dir + "/MISSING.EXE: no such file"},
      {longName, {}, {}, 64, longName + ": DOSBox needs a DOS 8.3 file name"},
      {f.installer, {"A>B"}, {}, 64, "argument A>B: < > | cannot reach the installer through DOSBox"},
      {f.installer, {"/Q\n"}, {}, 64, "argument /Q\\x0A: control characters cannot reach the installer through DOSBox"},
      {f.installer, {}, full, 64, "no drive letter left for DOSBox's own use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    vexarun::Options options;
    options.installer = c.installer;
    options.args = c.args;
    host::Config cfg;
    cfg.drives = c.drives;
    vexarun::DosboxPlan plan;
    vexarun::DosboxRefusal refusal;
    EXPECT_FALSE(Plan(options, cfg, &plan, &refusal));
    EXPECT_EQ(refusal.code, c.code);
    EXPECT_EQ(refusal.message, c.message);
  }
}

TEST(DosboxPlan, ArgumentsGoWithPercentSignsDoubled) {
  Folders f;
  vexarun::Options options;
  options.installer = f.installer;
  // A batch file reads a percent sign as the start of a parameter, so a literal one is written
  // twice. Each argument gets a space in front, hence the leading space expected below.
  options.args = {"/D:C:\\100%", "X"};
  vexarun::DosboxPlan plan;
  vexarun::DosboxRefusal refusal;
  ASSERT_TRUE(Plan(options, host::Config(), &plan, &refusal)) << refusal.message;
  EXPECT_EQ(plan.args, " /D:C:\\100%% X");
}

}  // namespace
