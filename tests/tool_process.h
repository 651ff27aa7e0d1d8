// Test helpers: the built tools (vexapack, vexarun) and other programs run
// as a user runs them, their exit code and output collected; dated files
// and folder listings; the scratch folders of a build.
#ifndef VEXA_TESTS_TOOL_PROCESS_H
#define VEXA_TESTS_TOOL_PROCESS_H

#include <sys/types.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/test_machine.h"

namespace testing_support {

struct ProcessResult {
  int code = -1;
  std::string out, err;
};

// The path of a program of the build tree: "vexapack", "vexarun".
std::string ToolPath(const std::string& name);

// A program started and not yet waited for.
struct StartedProcess {
  pid_t pid = -1;
  int startError = 0;  // why it did not start (an errno)
  std::string outPath, errPath;
};

// Starts argv (argv[0] a path), standard input from /dev/null, standard
// output and error into files of a scratch folder, with the environment
// changed by env: a NAME=VALUE entry replaces the variable of that name, a
// bare NAME removes it.
StartedProcess StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// Waits for the started program; returns its exit code (128 + signal when
// killed) and what it wrote.
ProcessResult FinishProcess(const StartedProcess& s);

// Runs argv to its end as StartProcess and FinishProcess do.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// Runs the built vexapack with args.
ProcessResult Vexapack(std::vector<std::string> args, const std::vector<std::string>& env = {});

// Writes a file and sets its modification time to the local time given.
void WriteDated(const std::string& path, const Bytes& data, int year, int month, int day, int hour, int minute,
                int second);

// The modification time of path; -1 when there is no such file.
time_t MTime(const std::string& path);

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir);

// A scratch folder for a build: the small MZ stub as dir/STUB.EXE and an
// empty dir/out for what the tool writes.
struct BuildFolders : ::testing::Test {
  std::string dir = ScratchDir();
  std::string stub = dir + "/STUB.EXE";
  std::string out = dir + "/out";
  void SetUp() override;
};

}  // namespace testing_support

#endif
