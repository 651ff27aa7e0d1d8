#include "tools/vexapack/temp_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace vexapack
