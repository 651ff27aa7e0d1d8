// A scratch DOS machine for fuzz targets: drive A: holds the installer
// file, C: and D: are empty folders, all under one private folder in
// memory-backed storage when there is any.
#ifndef VEXA_TESTS_FUZZ_FUZZ_MACHINE_H
#define VEXA_TESTS_FUZZ_FUZZ_MACHINE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/host/host_control.h"

namespace host {
class Machine;
}

namespace fuzz {

struct Folders {
  std::string root, a, c, d;
};

// The folders, made once per process and emptied on every call.
const Folders& FreshFolders();
// A loaded driver's device besides DOS's own (the seeds use it).
const char kFuzzDriver[] = "EMMXXXX0";
// A configuration over the folders (as they stand): installer at
// A:\INSTALL.EXE, start C:\, the device kFuzzDriver loaded.
host::Config MachineConfig();
// The host folder of drive's current directory, empty when it maps to
// none. Asked as "X:." so that a directory as deep as the host allows is
// not cut by the limit on a path given in full.
std::string CurrentFolder(const host::Machine& machine, char drive);
// Aborts the fuzzer with message when condition is false.
void Check(bool condition, const char* message);
// Every path under folder, sorted, for comparing trees.
std::string Tree(const std::string& folder);

// Every regular file under folder with its size and modification time.
struct FileState {
  long long size, mtime;
  bool operator==(const FileState& o) const { return size == o.size && mtime == o.mtime; }
};
std::map<std::string, FileState> Files(const std::string& folder);
// Every folder below folder, by its path.
std::set<std::string> FoldersBelow(const std::string& folder);

}  // namespace fuzz

#endif
