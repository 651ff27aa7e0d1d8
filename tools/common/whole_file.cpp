#include "tools/common/whole_file.h"

#include <cerrno>
#include <cstring>

#include "host_common/os/os.h"

namespace whole_file {
namespace {

bool CannotRead(const std::string& path, int error, std::string* why) {
  *why = path + ": cannot be read: " + std::strerror(error);
  return false;
}

// Opens path and fills st; -1 with the line in error when it cannot be
// opened or is no regular file.
int OpenRegular(const std::string& path, os::FileInfo* st, std::string* error) {
  // A named pipe must not hold the tool up (os::OpenRead does not wait
  // for a writer); it is refused below.
  int fd = os::OpenRead(path);
  if (fd < 0) return CannotRead(path, errno, error), -1;
  if (!os::InfoOf(fd, st)) {
    int e = errno;
    os::Close(fd);
    return CannotRead(path, e, error), -1;
  }
  if (st->kind != os::Kind::kFile) {
    os::Close(fd);
    *error = path + ": is not a regular file";
    return -1;
  }
  return fd;
}

}  // namespace

int Open(const std::string& path, size_t* size, std::string* error) {
  os::FileInfo st;
  int fd = OpenRegular(path, &st, error);
  if (fd >= 0) *size = static_cast<size_t>(st.size);
  return fd;
}

bool Read(const std::string& path, std::vector<uint8_t>* data, std::string* error, const Limits& limits,
          std::time_t* mtime) {
  os::FileInfo st;
  int fd = OpenRegular(path, &st, error);
  if (fd < 0) return false;
  if (st.size > limits.maxBytes) {
    os::Close(fd);
    *error = path + ": is " + std::to_string(st.size) + " bytes; " + limits.what + " has at most " +
             std::to_string(limits.maxBytes);
    return false;
  }
  data->clear();
  uint8_t buf[65536];
  int64_t n;
  while ((n = os::Read(fd, buf, sizeof buf)) > 0) {
    data->insert(data->end(), buf, buf + n);
    // A file that grows while it is read stays within the limit too.
    if (data->size() > limits.maxBytes) {
      os::Close(fd);
      *error = path + ": is more than " + std::to_string(limits.maxBytes) + " bytes; " + limits.what +
               " has at most " + std::to_string(limits.maxBytes);
      return false;
    }
  }
  int readErrno = errno;
  os::Close(fd);
  if (n < 0) return CannotRead(path, readErrno, error);
  if (mtime) *mtime = st.mtime;
  return true;
}

bool ReadText(const std::string& path, std::string* text, std::string* error, const Limits& limits) {
  std::vector<uint8_t> data;
  if (!Read(path, &data, error, limits)) return false;
  text->assign(data.begin(), data.end());
  return true;
}

}  // namespace whole_file
