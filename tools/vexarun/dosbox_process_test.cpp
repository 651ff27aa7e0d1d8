// DOSBox as a process, with stand-in programs: started with its
// configuration and environment, its output kept, ended at the time limit.
#include "tools/vexarun/dosbox_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "tests/test_machine.h"

namespace {

// The script needs its execute bit, or starting it would fail.
std::string StandIn(const std::string& dir, const std::string& body) {
  std::string path = dir + "/dosbox";
  std::string script = "#!/bin/sh\n" + body + "\n";
  testing_support::WriteFile(path, testing_support::Bytes(script.begin(), script.end()));
  chmod(path.c_str(), 0755);
  return path;
}

std::string Text(const std::string& path) {
  testing_support::Bytes b = testing_support::ReadFile(path);
  return std::string(b.begin(), b.end());
}

TEST(DosboxProcess, StartsWithItsConfigurationAndEnvironmentAndKeepsItsOutput) {
  std::string dir = testing_support::ScratchDir();
  // The three arguments, HOME and the video driver come back as one line of the log. The second
  // echo writes to stderr, to show that both streams reach the same file.
  std::string dosbox = StandIn(dir, "echo \"$1 $2 $3 $HOME $SDL_VIDEODRIVER\"; echo said >&2");
  vexarun::StopSignals stop;
  std::string why;
  EXPECT_EQ(vexarun::RunDosbox(dosbox, dir, true, 10, stop, &why), vexarun::DosboxEnd::kRan) << why;
  EXPECT_EQ(Text(dir + "/dosbox.log"), "-conf " + dir + "/dosbox.conf -exit " + dir + " dummy\nsaid\n");
  EXPECT_EQ(vexarun::RunDosbox(dir + "/none", dir, true, 10, stop, &why), vexarun::DosboxEnd::kNoProgram);
}

TEST(DosboxProcess, ADosboxPastTheTimeLimitIsEnded) {
  std::string dir = testing_support::ScratchDir();
  // exec puts sleep in the shell's place, so the signal reaches sleep itself and no child of the
  // shell is left running.
  std::string dosbox = StandIn(dir, "exec sleep 60");
  vexarun::StopSignals stop;
  std::string why;
  auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(vexarun::RunDosbox(dosbox, dir, true, 1, stop, &why), vexarun::DosboxEnd::kFailed);
  EXPECT_EQ(why, "DOSBox did not finish within 1 s");
  // 30 s is well above the 1 s limit plus the 2 s grace, and below the 60 s of an undisturbed
  // sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
}

TEST(DosboxProcess, TheTimeLimitIsANumberOfSeconds) {
  int seconds = 0;
  std::string why;
  // A value inherited from the caller's environment would hide the default.
  unsetenv("VEXA_DOSBOX_TIMEOUT");
  EXPECT_TRUE(vexarun::TimeLimit(&seconds, &why));
  EXPECT_EQ(seconds, 120);
  setenv("VEXA_DOSBOX_TIMEOUT", "7", 1);
  EXPECT_TRUE(vexarun::TimeLimit(&seconds, &why));
  EXPECT_EQ(seconds, 7);
  // 0 lies just below the smallest accepted limit, 1. Only the prefix of the message is checked,
  // as the rest is the number parser's wording.
  setenv("VEXA_DOSBOX_TIMEOUT", "0", 1);
  EXPECT_FALSE(vexarun::TimeLimit(&seconds, &why));
  EXPECT_EQ(why.rfind("VEXA_DOSBOX_TIMEOUT: ", 0), 0u) << why;
  unsetenv("VEXA_DOSBOX_TIMEOUT");
}

}  // namespace
