/*
 * Looks for data files in folders worked out from the running program's own place, the build
 * tree's folder first. Find and Places share one folder list, so a message names the places that
 * were searched.
 */
#include "tools/common/data_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace data_files {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Folders() {
  fs::path own = OwnFolder();
  return {own / "dos", (own / VEXA_BIN_TO_DATA).lexically_normal()};
}

}  // namespace

std::string OwnFolder() {
  std::error_code ec;
  // The link leads to the program file itself, so the result does not depend on the current folder
  // or argv[0].
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

std::string Find(const std::string& name) {
  for (const fs::path& folder : Folders()) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) return (folder / name).string();
  }
  return "";
}

std::string Places() {
  std::vector<fs::path> folders = Folders();
  // Counts on Folders returning exactly two entries.
  return folders[0].string() + "/ nor " + folders[1].string() + "/";
}

}  // namespace data_files
