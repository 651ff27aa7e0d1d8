// Test helper: runs the built tools (vexapack, vexarun) as a user would and
// collects their exit code and output.
#ifndef VEXA_TOOLS_VEXAPACK_TOOL_PROCESS_TEST_H
#define VEXA_TOOLS_VEXAPACK_TOOL_PROCESS_TEST_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_machine.h"

extern char** environ;

namespace tool_process {

struct Result {
  int code = -1;
  std::string out, err;
};

inline std::string Tool(const std::string& name) { return std::string(VEXA_BUILD_DIR) + "/" + name; }

// A tool started and not yet waited for.
struct Started {
  pid_t pid = -1;
  std::string outPath, errPath;
};

// Starts argv (argv[0] a path), standard input from /dev/null, standard
// output and error into files of a scratch folder, with the environment
// changed by env: a NAME=VALUE entry replaces the variable of that name, a
// bare NAME removes it.
inline Started Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  Started s;
  std::string dir = testing_support::ScratchDir();
  s.outPath = dir + "/stdout";
  s.errPath = dir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& v) {
      return v.substr(0, v.find('=')) == name;
    });
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& v : env)
    if (v.find('=') != std::string::npos) envp.push_back(const_cast<char*>(v.c_str()));
  envp.push_back(nullptr);
  if (posix_spawn(&s.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) s.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return s;
}

// Waits for the started tool; returns its exit code (128 + signal when
// killed) and what it wrote.
inline Result Finish(const Started& s) {
  Result r;
  if (s.pid > 0) {
    int status = 0;
    waitpid(s.pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  auto text = [](const std::string& path) {
    testing_support::Bytes b = testing_support::ReadFile(path);
    return std::string(b.begin(), b.end());
  };
  r.out = text(s.outPath);
  r.err = text(s.errPath);
  return r;
}

// Runs argv to its end as Start and Finish do.
inline Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  return Finish(Start(argv, env));
}

inline Result Vexapack(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), Tool("vexapack"));
  return Run(args, env);
}

// Writes a file and sets its modification time to the local time given.
inline void WriteDated(const std::string& path, const testing_support::Bytes& data, int year, int month,
                       int day, int hour, int minute, int second) {
  testing_support::WriteFile(path, data);
  struct tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline time_t MTime(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch folder for a build: the small MZ stub as dir/STUB.EXE and an
// empty dir/out for what the tool writes.
struct BuildFolders : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string stub = dir + "/STUB.EXE";
  std::string out = dir + "/out";
  void SetUp() override {
    testing_support::WriteFile(stub, testing_support::StubExe());
    std::filesystem::create_directories(out);
  }
};

}  // namespace tool_process

#endif
