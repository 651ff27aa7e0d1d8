// The batch file and configuration of a DOSBox run, read as DOSBox would
// carry them out.
#include "tools/vexarun/dosbox_batch.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Gathers the cases RunBatch and MountLine treat specially: a percent sign in a path, free space
// to report, an installer in a subfolder of an image, and a start directory with a lower-case
// drive and no leading backslash.
vexarun::DosboxPlan APlan() {
  vexarun::DosboxPlan plan;
  vexarun::DosboxMount c;
  c.path = "/home/u/c%1";
  c.haveSpace = true;
  // The order here is sectors per cluster, free clusters, bytes per sector, total clusters. Four
  // different numbers make any swap show up in the expected "-size 512,8,4000,1000".
  c.space = DiskSpace{8, 1000, 512, 4000};
  vexarun::DosboxMount a;
  a.path = "/tmp/DISK.IMG";
  a.image = true;
  plan.mounts = {{'A', a}, {'C', c}};
  plan.runDrive = 'A';
  plan.dosName = "SETUP\\INSTALL.EXE";
  plan.onImage = true;
  plan.args = " /Q";
  plan.helperDrive = 'Y';
  plan.start = "c:GAMES";
  return plan;
}

TEST(DosboxBatch, RunBatchMountsLoadsTheHelperRunsTheInstallerAndSavesItsExitCode) {
  vexarun::DosboxExtras extras;
  extras.before = {"copy @:\\X.TXT C:\\"};
  extras.after = {"dir @:\\"};
  std::vector<std::string> lines = vexarun::RunBatch(APlan(), extras, true);
  // Eleven lines reach as far as the first ERRORLEVEL line; the rest of those are covered by the
  // round trip over all exit codes below.
  std::vector<std::string> head(lines.begin(), lines.begin() + 11);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "@echo off",
                      "imgmount A \"/tmp/DISK.IMG\" -t floppy",
                      "mount C \"/home/u/c%%1\" -size 512,8,4000,1000",
                      "copy Y:\\X.TXT C:\\",
                      "Y:\\VEXAHELP.COM Y:\\KEYS.BIN Y:\\CAPTURE.BIN Y:\\RANOUT.FLG",
                      "C:",
                      "cd \\GAMES",
                      "cls",
                      "if not exist A:\\SETUP\\INSTALL.EXE echo 1>>Y:\\NOFILE.TXT",
                      "A:\\SETUP\\INSTALL.EXE /Q < Y:\\INPUT.BIN",
                      "if errorlevel 0 if not errorlevel 1 echo 0>>Y:\\EXIT.TXT",
                  }));
  // The extra command must sit just before exit, after the exit code has been saved.
  EXPECT_EQ(lines[lines.size() - 2], "dir Y:\\");
  EXPECT_EQ(lines.back(), "exit");
  EXPECT_EQ(vexarun::BatchFile({"a", "b"}), "a\r\nb\r\n");
}

TEST(DosboxBatch, ConfigurationMountsTheHelpersFolderAndHandsOverToRunBat) {
  std::string c = vexarun::Configuration(true, {"[dosbox]", "machine=hercules"}, 'Y', "/tmp/stage");
  EXPECT_NE(c.find("cycles=fixed 30000\n"), std::string::npos);
  EXPECT_NE(c.find("nosound=true\n"), std::string::npos);
  // The extra settings come after ours, so that they win.
  EXPECT_LT(c.find("machine=svga_s3"), c.find("machine=hercules"));
  // Comparing to the end of the text also shows that nothing follows the hand-over to RUN.BAT.
  EXPECT_EQ(c.substr(c.find("[autoexec]")), "[autoexec]\n@echo off\nmount Y \"/tmp/stage\"\nY:\\RUN.BAT\n");
  EXPECT_NE(vexarun::Configuration(false, {}, 'Y', "/s").find("nosound=false\n"), std::string::npos);
}

// What the lines of ErrorlevelLines write for an exit code, carried out as
// DOS does: "if errorlevel N" holds for N and above.
std::string Written(const std::vector<std::string>& lines, int code) {
  std::string written;
  // regex_match needs the whole line to fit, so stray text before or after the commands is caught
  // as well.
  std::regex both("if errorlevel (\\d+) if not errorlevel (\\d+) echo (\\d+)>>F");
  std::regex last("if errorlevel (\\d+) echo (\\d+)>>F");
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, both)) {
      if (code >= std::stoi(m[1]) && code < std::stoi(m[2])) written += m[3].str() + "\r\n";
    } else if (std::regex_match(line, m, last)) {
      // The last line has no upper bound, as 255 is the highest exit code.
      if (code >= std::stoi(m[1])) written += m[2].str() + "\r\n";
    } else {
      // A line of neither form fails the test instead of being passed over.
      ADD_FAILURE() << line;
    }
  }
  return written;
}

TEST(DosboxBatch, TheErrorlevelLinesWriteEachExitCodeOnceAndItReadsBack) {
  std::vector<std::string> lines = vexarun::ErrorlevelLines("F");
  for (int code = 0; code <= 255; ++code) {
    // Starting from -1, which is no exit code, shows up a call that returns true without storing a
    // value.
    int read = -1;
    EXPECT_TRUE(vexarun::ErrorlevelOf(Written(lines, code), &read)) << code;
    EXPECT_EQ(read, code);
  }
  int read = -1;
  // In order: nothing written, two codes where one belongs, a number just above the range, and
  // text that is no number.
  for (const char* bad : {"", "1\r\n2\r\n", "256", "x"}) EXPECT_FALSE(vexarun::ErrorlevelOf(bad, &read)) << bad;
}

}  // namespace
