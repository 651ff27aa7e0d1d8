#include "tools/vexapack/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_common/os/os.h"

namespace vexapack {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  for (size_t at = 0; at < size;) {
    int64_t n = os::Write(fd, data + at, size - at);
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::Open(const std::string& path) {
  path_ = path;
  temp_ = path + ".XXXXXX";
  fd_ = os::CreateTemp(&temp_);
  ok_ = fd_ >= 0;
  if (!ok_) errno_ = errno;
  return ok_;
}

bool AtomicFile::Write(const uint8_t* data, size_t size) {
  if (ok_ && !WriteAll(fd_, data, size)) ok_ = false, errno_ = errno;
  return ok_;
}

bool AtomicFile::Commit(std::string* error, const std::time_t* mtime) {
  if (ok_ && mtime) {
    if (!os::SetModified(fd_, *mtime)) ok_ = false, errno_ = errno;
  }
  if (fd_ >= 0 && !os::Close(fd_) && ok_) ok_ = false, errno_ = errno;
  bool opened = fd_ >= 0;
  fd_ = -1;
  if (ok_ && !os::Rename(temp_, path_)) ok_ = false, errno_ = errno;
  if (ok_) return true;
  *error = path_ + ": cannot be written: " + std::strerror(errno_);
  if (opened) os::Remove(temp_);
  return false;
}

AtomicFile::~AtomicFile() {
  if (fd_ < 0) return;
  os::Close(fd_);
  os::Remove(temp_);
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime) {
  AtomicFile file;
  file.Open(path);
  file.Write(data, size);
  return file.Commit(error, mtime);
}

}  // namespace vexapack
