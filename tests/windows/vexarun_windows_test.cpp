// vexarun.exe under Wine where Windows differs from Linux: the console
// front end without a console, DOSBox for Windows found on PATH or not,
// and a stand-in DOSBox (a batch file) run to its end or to the time limit. The captures and
// pictures against the Linux build's are vexarun_same_as_linux.sh's.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/file_bytes.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;

struct RunFolder {
  std::string dir, installer, keys, c;
};

RunFolder Prepare() {
  RunFolder s;
  s.dir = testing_support::ScratchDir();
  pack::Payload payload;
  payload.files = {testing_support::DatedFile("README.TXT", testing_support::Text(3000, 1))};
  s.installer = s.dir + "/INSTALL.EXE";
  testing_support::WriteFile(s.installer, testing_support::Installer(payload));
  s.keys = s.dir + "/keys.txt";
  std::string keys = "ENTER\nESC\n";
  testing_support::WriteFile(s.keys, Bytes(keys.begin(), keys.end()));
  s.c = s.dir + "/c";
  std::filesystem::create_directories(s.c);
  return s;
}

// The stand-in wrote the private folder it was given into mark: that
// folder is gone once vexarun has ended.
void ExpectFolderRemoved(const std::string& mark) {
  Bytes noted = testing_support::ReadFile(mark);
  std::string folder(noted.begin(), noted.end());
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
  ASSERT_FALSE(folder.empty());
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(folder, ec)) << folder << " is left behind";
}

TEST(VexarunOnWindows, TheConsoleFrontEndNeedsAConsole) {
  RunFolder s = Prepare();
  // The test's streams are files, not a console.
  testing_support::ProcessResult r =
      testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--drive", "C=" + s.c, s.installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "vexarun: the terminal front end needs a terminal; give --keys for a headless run\n");
}

TEST(VexarunOnWindows, RunHostProgramsIsRefusedAtOnce) {
  RunFolder s = Prepare();
  testing_support::ProcessResult r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--keys", s.keys,
                                                                  "--run-host-programs", "--drive", "C=" + s.c, s.installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "vexarun: --run-host-programs: the host engine starts no program on this system\n");
  EXPECT_TRUE(testing_support::Names(s.c).empty());
}

TEST(VexarunOnWindows, DosboxIsDosboxExeOnPathOrVexaDosbox) {
  RunFolder s = Prepare();
  std::string empty = s.dir + "/nothing";
  std::filesystem::create_directories(empty);
  std::vector<std::string> args = {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys,
                                   "--drive",  "C=" + s.c,       s.installer};
  testing_support::ProcessResult r = testing_support::RunProcess(args, {"PATH=" + empty, "VEXA_DOSBOX"});
  EXPECT_EQ(r.code, 69);
  EXPECT_EQ(r.err.rfind("vexarun: dosbox.exe is not on PATH (", 0), 0u) << r.err;

  // A stand-in that notes its configuration's folder, then leaves the
  // installer's exit code there as the key helper does.
  std::string mark = s.dir + "/folder.txt";
  std::string fake = s.dir + "/dosbox.bat";
  std::string script = "@echo off\r\necho %~dp2> \"" + mark + "\"\r\n>\"%~dp2EXIT.TXT\" echo 7\r\n";
  testing_support::WriteFile(fake, Bytes(script.begin(), script.end()));
  r = testing_support::RunProcess(args, {"VEXA_DOSBOX=" + fake});
  EXPECT_EQ(r.code, 7) << r.err;
  ExpectFolderRemoved(mark);
}

// A stand-in that never ends (a loop of the command interpreter) is ended
// at the time limit of a headless run, and its private folder removed.
TEST(VexarunOnWindows, ADosboxPastTheTimeLimitIsEnded) {
  RunFolder s = Prepare();
  std::string mark = s.dir + "/folder.txt";
  std::string fake = s.dir + "/dosbox.bat";
  std::string script = "@echo off\r\necho %~dp2> \"" + mark + "\"\r\n:again\r\ngoto again\r\n";
  testing_support::WriteFile(fake, Bytes(script.begin(), script.end()));
  testing_support::ProcessResult r = testing_support::RunProcess(
      {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys, "--drive", "C=" + s.c, s.installer},
      {"VEXA_DOSBOX=" + fake, "VEXA_DOSBOX_TIMEOUT=1"});
  EXPECT_EQ(r.code, 70);
  EXPECT_EQ(r.err, "vexarun: DOSBox did not finish within 1 s\n");
  ExpectFolderRemoved(mark);
}

}  // namespace
