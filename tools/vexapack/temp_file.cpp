/*
 * Writes output under temporary names and renames it into place. AtomicFile keeps the first
 * failure in ok_ and errno_, which turns later steps into no-ops until Commit reports it.
 * MoveAllIntoPlace does the same for a group of finished files, undoing earlier moves when one
 * fails.
 */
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
      // A write of nothing need not set errno, yet callers report it.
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
  // The descriptor is closed even after a failure, but a close error counts only when nothing
  // failed earlier. Closing precedes the rename so that such an error still keeps the old file in
  // place.
  if (fd_ >= 0 && !os::Close(fd_) && ok_) ok_ = false, errno_ = errno;
  bool opened = fd_ >= 0;
  fd_ = -1;
  if (ok_ && !os::Rename(temp_, path_)) ok_ = false, errno_ = errno;
  if (ok_) return true;
  *error = path_ + ": cannot be written: " + std::strerror(errno_);
  // If Open failed, no temporary file was made here, so there is none to remove.
  if (opened) os::Remove(temp_);
  return false;
}

// Commit sets fd_ to -1, so this cleans up only a file that was opened and never committed.
AtomicFile::~AtomicFile() {
  if (fd_ < 0) return;
  os::Close(fd_);
  os::Remove(temp_);
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime) {
  AtomicFile file;
  // The results can be ignored: after a failed Open, Write does nothing and Commit returns the
  // reason.
  file.Open(path);
  file.Write(data, size);
  return file.Commit(error, mtime);
}

bool MoveAllIntoPlace(const std::vector<std::string>& temps, const std::vector<std::string>& paths,
                      std::string* error) {
  std::vector<std::string> asides(paths.size());  // where each place's old file waits; "" for none
  size_t placed = 0;
  // Every place back as it was, the last moved first, with the fault of
  // the place at.
  auto fail = [&](size_t at, int fault) {
    *error = paths[at] + ": cannot be written: " + std::strerror(fault);
    for (size_t i = placed; i-- > 0;) {
      if (asides[i].empty()) {
        // A new file goes back to its temporary name for the owner, or is deleted so that the
        // place is empty again.
        if (!os::Rename(paths[i], temps[i])) os::Remove(paths[i]);
      } else if (!os::Rename(asides[i], paths[i])) {
        *error += "; the earlier " + paths[i] + " is kept as " + asides[i];
      }
    }
    return false;
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    os::FileInfo info;
    if (os::Info(paths[i], &info)) {
      if (info.kind == os::Kind::kFolder) return fail(i, EISDIR);
      std::string aside = paths[i] + ".old-XXXXXX";
      // Creating the file reserves a unique name, which the rename below then replaces.
      int fd = os::CreateTemp(&aside);
      if (fd < 0) return fail(i, errno);
      os::Close(fd);
      if (!os::Rename(paths[i], aside)) {
        int fault = errno;
        os::Remove(aside);
        return fail(i, fault);
      }
      asides[i] = aside;
    } else if (errno != ENOENT) {
      return fail(i, errno);
    }
    if (!os::Rename(temps[i], paths[i])) {
      int fault = errno;
      // Place i is not yet counted in placed, so fail would skip it. With a failure at i = 2, its
      // old file returns here, then fail undoes 1 and 0.
      bool restored = asides[i].empty() || os::Rename(asides[i], paths[i]);
      fail(i, fault);
      if (!restored) *error += "; the earlier " + paths[i] + " is kept as " + asides[i];
      return false;
    }
    ++placed;
  }
  // The old files go only now, since until the last move any of them may be needed again.
  for (const std::string& aside : asides)
    if (!aside.empty()) os::Remove(aside);
  return true;
}

}  // namespace vexapack
