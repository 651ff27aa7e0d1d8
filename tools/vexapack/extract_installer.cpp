#include "tools/vexapack/extract_installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/host/local_time.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {
namespace {

// Writes data under a temporary name in dir, dates it, renames it to name.
bool WriteDated(const std::string& dir, const WalkedFile& f, std::string* error) {
  std::string target = dir + "/" + f.name;
  std::string temp = dir + "/.vexapack-XXXXXX";
  int fd = mkstemp(&temp[0]);
  bool ok = fd >= 0;
  if (ok) {
    mode_t mask = umask(0);
    umask(mask);
    ok = fchmod(fd, 0666 & ~mask) == 0;
  }
  for (size_t at = 0; ok && at < f.contents.size();) {
    ssize_t n = write(fd, f.contents.data() + at, f.contents.size() - at);
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = host::FromDosStamp(DosStamp{f.time, f.date});
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (ok) ok = futimens(fd, times) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (ok) return true;
  *error = target + ": cannot be written: " + std::strerror(errno);
  if (fd >= 0) unlink(temp.c_str());
  return false;
}

}  // namespace

int ExtractInstaller(const std::string& path, const std::string& dir, std::FILE* out, std::FILE* err) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err)) return 1;
  if (w.damaged) {
    std::fprintf(err, "%s; nothing extracted\n", DamageLine(path, w).c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(err, "%s: cannot be made: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::string error;
  for (const WalkedFile& f : w.files) {
    if (!WriteDated(dir, f, &error)) {
      std::fprintf(err, "%s\n", error.c_str());
      return 1;
    }
    std::fprintf(out, "%s\n", f.name.c_str());
  }
  return 0;
}

}  // namespace vexapack
