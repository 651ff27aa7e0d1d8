#include "tools/common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host_common/read_fully.h"

namespace whole_file {
namespace {

bool CannotRead(const std::string& path, int error, std::string* why) {
  *why = path + ": cannot be read: " + std::strerror(error);
  return false;
}

// Opens path and fills st; -1 with the line in error when it cannot be
// opened or is no regular file.
int OpenRegular(const std::string& path, struct stat* st, std::string* error) {
  // O_NONBLOCK: a named pipe must not hold the tool up; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return CannotRead(path, errno, error), -1;
  if (fstat(fd, st) != 0) {
    int e = errno;
    close(fd);
    return CannotRead(path, e, error), -1;
  }
  if (!S_ISREG(st->st_mode)) {
    close(fd);
    *error = path + ": is not a regular file";
    return -1;
  }
  return fd;
}

}  // namespace

int Open(const std::string& path, size_t* size, std::string* error) {
  struct stat st;
  int fd = OpenRegular(path, &st, error);
  if (fd >= 0) *size = static_cast<size_t>(st.st_size);
  return fd;
}

bool Read(const std::string& path, std::vector<uint8_t>* data, std::string* error, const Limits& limits,
          std::time_t* mtime) {
  struct stat st;
  int fd = OpenRegular(path, &st, error);
  if (fd < 0) return false;
  if (static_cast<uint64_t>(st.st_size) > limits.maxBytes) {
    close(fd);
    *error = path + ": is " + std::to_string(st.st_size) + " bytes; " + limits.what + " has at most " +
             std::to_string(limits.maxBytes);
    return false;
  }
  data->clear();
  uint8_t buf[65536];
  int64_t n;
  while ((n = host::ReadFully(fd, buf, sizeof buf)) > 0) {
    data->insert(data->end(), buf, buf + n);
    // A file that grows while it is read stays within the limit too.
    if (data->size() > limits.maxBytes) {
      close(fd);
      *error = path + ": is more than " + std::to_string(limits.maxBytes) + " bytes; " + limits.what +
               " has at most " + std::to_string(limits.maxBytes);
      return false;
    }
  }
  int readErrno = errno;
  close(fd);
  if (n < 0) return CannotRead(path, readErrno, error);
  if (mtime) *mtime = st.st_mtime;
  return true;
}

bool ReadText(const std::string& path, std::string* text, std::string* error, const Limits& limits) {
  std::vector<uint8_t> data;
  if (!Read(path, &data, error, limits)) return false;
  text->assign(data.begin(), data.end());
  return true;
}

}  // namespace whole_file
