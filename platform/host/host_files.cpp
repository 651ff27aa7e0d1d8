// DOS file handles on host files. Handles start at 5, after the five that
// DOS opens for every program, and are at most 20, DOS's default.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "format/dos_name.h"
#include "platform/dos_services.h"
#include "platform/host/faults.h"
#include "platform/host/host_state.h"
#include "host_common/local_time.h"

namespace host {
namespace {

enum { kFirstHandle = 5, kHandles = 20 };

struct OpenFile {
  int fd = -1;
  bool readOnly = false;
  int32_t lastTell = -1;
  std::string path;
  bool dated = false;
  uint16_t time = 0, date = 0;
};
OpenFile files[kHandles];
std::vector<SeekRecord> readOnlySeeks;
ReadCount readOnlyReads;

OpenFile* Lookup(int16_t handle) {
  if (handle < kFirstHandle || handle >= kHandles || files[handle].fd < 0) return nullptr;
  return &files[handle];
}

int16_t Adopt(int fd, const std::string& path) {
  for (int h = kFirstHandle; h < kHandles; ++h) {
    if (files[h].fd < 0) {
      files[h] = OpenFile();
      files[h].fd = fd;
      files[h].path = path;
      return static_cast<int16_t>(h);
    }
  }
  close(fd);
  return -1;
}

// A DOS time and date in local time as host seconds.
time_t DosToHostTime(uint16_t time, uint16_t date) { return FromDosStamp(DosStamp{time, date}); }

}  // namespace

const std::vector<SeekRecord>& ReadOnlySeeks() { return readOnlySeeks; }
const ReadCount& ReadOnlyReads() { return readOnlyReads; }

void CloseAllFiles() {
  readOnlySeeks.clear();
  readOnlyReads = ReadCount();
  for (auto& f : files) {
    if (f.fd >= 0) close(f.fd);
    f = OpenFile();
  }
}

void CloseFilesUnder(const std::string& folder) {
  for (auto& f : files)
    if (f.fd >= 0 && f.path.compare(0, folder.size() + 1, folder + "/") == 0) {
      close(f.fd);
      f = OpenFile();
    }
}

int OpenHandles() {
  int n = 0;
  for (auto& f : files) n += f.fd >= 0;
  return n;
}

}  // namespace host

int16_t OpenRead(const char* path) {
  std::string hostPath;
  if (!host::ResolvePath(path, false, &hostPath)) return -1;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = open(hostPath.c_str(), O_RDONLY);
  int16_t handle = fd < 0 ? -1 : host::Adopt(fd, hostPath);
  if (handle >= 0) host::files[handle].readOnly = true;
  return handle;
}

int16_t Read(int16_t handle, void* buffer, uint16_t count) {
  host::OpenFile* f = host::Lookup(handle);
  if (!f) return -1;
  long& left = host::CurrentFaults().readBytesLeft;
  if (f->readOnly && left >= 0) {
    if (left < count) {
      left = 0;
      return -1;
    }
    left -= count;
  }
  size_t done = 0;
  while (done < count) {
    ssize_t n = read(f->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) return done ? static_cast<int16_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (f->readOnly) {
    host::readOnlyReads.bytes += static_cast<int64_t>(done);
    ++host::readOnlyReads.calls;
  }
  return static_cast<int16_t>(done);
}

int16_t Write(int16_t handle, const void* buffer, uint16_t count) {
  host::OpenFile* f = host::Lookup(handle);
  if (!f) return -1;
  long& left = host::CurrentFaults().diskBytesLeft;
  uint16_t allowed = count;
  if (left >= 0 && left < count) allowed = static_cast<uint16_t>(left);
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
    // A full disk writes fewer bytes without failing; a handle not open
    // for writing fails.
    if (n < 0 && errno != ENOSPC && done == 0) return -1;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (left >= 0) left -= static_cast<long>(done);
  return static_cast<int16_t>(done);
}

int32_t Seek(int16_t handle, int32_t offset, int16_t from) {
  host::OpenFile* f = host::Lookup(handle);
  if (!f || from < 0 || from > 2) return -1;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t before = lseek(f->fd, 0, SEEK_CUR);
  off_t pos = lseek(f->fd, offset, kWhence[from]);
  if (pos < 0 || pos > 0x7FFFFFFF) return -1;
  if (f->readOnly && !(from == kSeekCurrent && offset == 0))
    host::readOnlySeeks.push_back(host::SeekRecord{f->lastTell, static_cast<int32_t>(pos), static_cast<int32_t>(before)});
  return static_cast<int32_t>(pos);
}

int32_t Tell(int16_t handle) {
  int32_t pos = Seek(handle, 0, kSeekCurrent);
  if (host::OpenFile* f = host::Lookup(handle)) f->lastTell = pos;
  return pos;
}

// Asked of the host file itself, so the position never moves.
int32_t FileSize(int16_t handle) {
  host::OpenFile* f = host::Lookup(handle);
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0 || st.st_size > 0x7FFFFFFF) return -1;
  return static_cast<int32_t>(st.st_size);
}

int16_t CreateFile(const char* name, uint16_t) {
  std::string hostPath, leaf;
  if (!host::ResolvePath(name, true, &hostPath, &leaf)) return -1;
  if (host::CurrentFaults().failCreate.count(leaf)) return -1;
  // DOS opens the device; the DOS build then finds it is one, closes it
  // unwritten and fails.
  std::string base = leaf.substr(0, leaf.find('.'));
  base.erase(base.find_last_not_of(' ') + 1);  // as DOS pads it
  if (IsDosDeviceName(base.data(), static_cast<uint16_t>(base.size())) ||
      host::M().config.drivers.count(base))
    return -1;
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0))
    return -1;
  int fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  return fd < 0 ? -1 : host::Adopt(fd, hostPath);
}

int16_t SetFileTime(int16_t handle, uint16_t time, uint16_t date) {
  host::OpenFile* f = host::Lookup(handle);
  if (!f) return -1;
  f->dated = true;
  f->time = time;
  f->date = date;
  return 0;
}

int16_t Close(int16_t handle) {
  host::OpenFile* f = host::Lookup(handle);
  if (!f) return -1;
  close(f->fd);
  if (f->dated) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = host::DosToHostTime(f->time, f->date);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, f->path.c_str(), times, 0);
  }
  *f = host::OpenFile();
  return 0;
}
