/*
 * Runs programs as child processes in two steps: a start that sends their output to files, and a
 * finish that waits, then reads those files back. Several programs can run at once between the
 * two, while the one-call runs chain both. The rest sets and reads file times, lists folders and
 * lays out a build's scratch folder.
 */
#include "tests/tool_process.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "host_common/os/os.h"
#include "tools/common/child_process.h"

namespace testing_support {

std::string ToolPath(const std::string& name) { return std::string(VEXA_BUILD_DIR) + "/" + name + os::ExecutableSuffix(); }

StartedProcess StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  StartedProcess s;
  // A fresh folder for each start keeps the output of programs running side by side apart.
  std::string dir = ScratchDir();
  s.outPath = dir + "/stdout";
  s.errPath = dir + "/stderr";
  child_process::Streams streams;
  streams.out = s.outPath;
  streams.err = s.errPath;
  s.startError = child_process::Start(argv, env, streams, &s.pid);
  if (s.startError != 0) s.pid = -1;
  return s;
}

ProcessResult FinishProcess(const StartedProcess& s) {
  ProcessResult r;
  // The wait comes before the reads, or the output could be incomplete; a program that did not
  // start keeps code -1.
  if (s.pid > 0) r.code = child_process::Wait(s.pid);
  auto text = [](const std::string& path) {
    Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  };
  r.out = text(s.outPath);
  r.err = s.pid > 0 ? text(s.errPath) : "did not start: " + std::string(std::strerror(s.startError)) + "\n";
  return r;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  return FinishProcess(StartProcess(argv, env));
}

ProcessResult Vexapack(std::vector<std::string> args, const std::vector<std::string>& env) {
  args.insert(args.begin(), ToolPath("vexapack"));
  return RunProcess(args, env);
}

void WriteDated(const std::string& path, const Bytes& data, int year, int month, int day, int hour, int minute,
                int second) {
  WriteFile(path, data);
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0: August 1994 becomes 94 and 7.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Negative leaves it to the conversion whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  os::SetModifiedAt(path, os::FromLocalTime(&tm));
}

time_t MTime(const std::string& path) {
  os::FileInfo info;
  return os::Info(path, &info) ? info.mtime : -1;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().u8string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

void BuildFolders::SetUp() {
  WriteFile(stub, StubExe());
  std::filesystem::create_directories(out);
}

}  // namespace testing_support
