/*
 * Gives the fuzz targets host folders that stand for drives A, C and D, a machine configuration
 * over them, and snapshots of what a run left there. The folders are made once per process on
 * first use and shared by all later calls. FreshFolders empties them, so an installer has to be
 * put into A after that call; MachineConfig only names its path.
 */
#include "tests/fuzz/fuzz_machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/host/host_machine.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

const Folders& TheFolders() {
  static const Folders folders = [] {
    Folders f;
    std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    // The process id keeps fuzzers running side by side out of each other's folders.
    f.root = base + "/vexa-fuzz-" + std::to_string(getpid());
    f.a = f.root + "/a";
    f.c = f.root + "/c";
    f.d = f.root + "/d";
    for (const std::string& dir : {f.a, f.c, f.d}) fs::create_directories(dir);
    // The folders object is gone by the time exit handlers run.
    static char rootCopy[4096];
    std::snprintf(rootCopy, sizeof rootCopy, "%s", f.root.c_str());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(rootCopy, ec);
    });
    return f;
  }();
  return folders;
}

}  // namespace

const Folders& FreshFolders() {
  const Folders& folders = TheFolders();
  // A: too: a destination may lie on it, and what a run makes there must
  // not pile up from run to run.
  for (const std::string& dir : {folders.a, folders.c, folders.d}) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
  }
  return folders;
}

host::Config MachineConfig() {
  const Folders& f = TheFolders();
  host::Config cfg;
  cfg.installerPath = f.a + "/INSTALL.EXE";
  cfg.drives = {{'A', f.a}, {'C', f.c}, {'D', f.d}};
  cfg.start = "C:\\";
  cfg.drivers = {kFuzzDriver};
  return cfg;
}

std::string CurrentFolder(const host::Machine& machine, char drive) {
  // For 'C' this asks for "C:.", the DOS form of the drive's current directory.
  return machine.drives.HostPath(std::string(1, drive) + ":.");
}

void Check(bool condition, const char* message) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", message);
  // abort skips the exit handlers, so the folders stay on disk after a broken invariant.
  std::abort();
}

std::string Tree(const std::string& folder) {
  // Directory order is unspecified; the sorted set makes equal trees give equal strings.
  std::set<std::string> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    paths.insert(it->path().string());
  std::string out;
  for (const auto& p : paths) out += p + "\n";
  return out;
}

std::map<std::string, FileState> Files(const std::string& folder) {
  std::map<std::string, FileState> files;
  std::error_code ec;
  // With an error code the walk ends at an error instead of throwing, so a folder that is absent
  // gives an empty map.
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st;
    // Time in nanoseconds, 2 s and 5 ns being 2000000005, can reveal a rewrite that kept the size.
    if (stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files[it->path().string()] = FileState{static_cast<long long>(st.st_size),
                                             static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                                                 st.st_mtim.tv_nsec};
  }
  return files;
}

std::set<std::string> FoldersBelow(const std::string& folder) {
  std::set<std::string> folders;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st;
    // lstat leaves out a link to a folder, which the walk does not enter either.
    if (lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.insert(it->path().string());
  }
  return folders;
}

}  // namespace fuzz
