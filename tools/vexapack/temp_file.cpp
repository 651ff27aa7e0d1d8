/*
 * Writes output to a temporary file that is renamed onto its path at the end. AtomicFile keeps the
 * first failure in ok_ and errno_, so Open, Write and Commit can be called in a row and only
 * Commit's result looked at, as WriteFileAtomically does.
 */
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
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) == 0) return fd;
  // close and unlink may change errno, so the fault is kept for the caller.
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
    // write may take fewer bytes than asked; the next round goes on from there.
    at += static_cast<size_t>(n);
  }
  return true;
}

bool AtomicFile::Open(const std::string& path) {
  path_ = path;
  temp_ = path + ".XXXXXX";
  fd_ = CreateTempFile(&temp_);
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
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = *mtime;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (futimens(fd_, times) != 0) ok_ = false, errno_ = errno;
  }
  if (fd_ >= 0 && close(fd_) != 0 && ok_) ok_ = false, errno_ = errno;
  // Remembered because fd_ is reset here, which keeps the destructor from closing and unlinking a
  // second time.
  bool opened = fd_ >= 0;
  fd_ = -1;
  if (ok_ && std::rename(temp_.c_str(), path_.c_str()) != 0) ok_ = false, errno_ = errno;
  if (ok_) return true;
  *error = path_ + ": cannot be written: " + std::strerror(errno_);
  if (opened) unlink(temp_.c_str());
  return false;
}

AtomicFile::~AtomicFile() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime) {
  AtomicFile file;
  file.Open(path);
  file.Write(data, size);
  return file.Commit(error, mtime);
}

}  // namespace vexapack
