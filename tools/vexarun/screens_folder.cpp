/*
 * Readies a folder for captures in stages: it creates the folder, proves it writable by making and
 * removing a temporary file, then deletes old captures. A failed stage stops the work and puts its
 * reason in error.
 */
#include "tools/vexarun/screens_folder.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "host_common/os/os.h"

namespace vexarun {
namespace {

namespace fs = std::filesystem;

bool IsCaptureName(const std::string& name) {
  size_t dot = name.find('.');
  // The first dot must follow at least four digits: 0001.scr has it at 4 and passes, 001.scr at 3
  // fails.
  if (dot == std::string::npos || dot < 4) return false;
  for (size_t i = 0; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  // Taken from the first dot, so 0001.scr.txt yields .scr.txt and stays.
  std::string ext = name.substr(dot);
  return ext == ".scr" || ext == ".txt" || ext == ".png";
}

}  // namespace

bool PrepareScreensFolder(const std::string& dir, std::string* error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) {
    // Permissions alone do not tell (root passes them, /proc refuses all).
    std::string probe = dir + "/.vexarun-XXXXXX";
    int fd = os::CreateTemp(&probe);
    if (fd < 0) {
      ec = std::error_code(errno, std::generic_category());
    } else {
      os::Close(fd);
      os::Remove(probe);
    }
  }
  if (ec) {
    *error = "--screens " + dir + ": cannot be written: " + ec.message();
    return false;
  }
  // Collected before removal, since deleting entries mid-iteration leaves what the iterator sees
  // unspecified.
  std::vector<fs::path> old;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
    if (IsCaptureName(entry.path().filename().string()) && !entry.is_directory(ec)) old.push_back(entry.path());
  // A file already gone makes remove return false with ec clear, which passes.
  for (const fs::path& path : old)
    if (!fs::remove(path, ec) && ec) {
      *error = "--screens " + dir + ": " + path.filename().string() + " of an earlier run cannot be removed: " +
               ec.message();
      return false;
    }
  return true;
}

}  // namespace vexarun
