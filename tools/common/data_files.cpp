/*
 * Finds a data file by trying two folders placed relative to the running program, and names those
 * folders for a message. Find and Places both take them from one list, whose first two elements
 * Places relies on.
 */
#include "tools/common/data_files.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "host_common/os/os.h"

namespace data_files {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Folders() {
  fs::path own = fs::u8path(OwnFolder());
  return {own / "dos", (own / VEXA_BIN_TO_DATA).lexically_normal()};
}

}  // namespace

std::string OwnFolder() {
  std::string self = os::OwnPath();
  return self.empty() ? std::string(".") : fs::u8path(self).parent_path().u8string();
}

std::string Find(const std::string& name) {
  for (const fs::path& folder : Folders()) {
    std::error_code ec;
    // With the error code, a lookup that fails counts as a miss instead of throwing.
    if (fs::is_regular_file(folder / fs::u8path(name), ec)) return (folder / fs::u8path(name)).u8string();
  }
  return "";
}

std::string Places() {
  std::vector<fs::path> folders = Folders();
  return folders[0].u8string() + "/ nor " + folders[1].u8string() + "/";
}

}  // namespace data_files
