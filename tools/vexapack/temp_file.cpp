#include "tools/vexapack/temp_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexapack {

int CreateTempFile(std::string* pattern) {
  int fd = mkstemp(&(*pattern)[0]);
  if (fd < 0) return -1;
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) == 0) return fd;
  int fault = errno;
  close(fd);
  unlink(pattern->c_str());
  errno = fault;
  return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  for (size_t at = 0; at < size;) {
    ssize_t n = write(fd, data + at, size - at);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime) {
  std::string temp = path + ".XXXXXX";
  int fd = CreateTempFile(&temp);
  bool ok = fd >= 0 && WriteAll(fd, data, size);
  if (ok && mtime) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = *mtime;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ok = futimens(fd, times) == 0;
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (ok) return true;
  *error = path + ": cannot be written: " + std::strerror(errno);
  if (fd >= 0) unlink(temp.c_str());
  return false;
}

}  // namespace vexapack
