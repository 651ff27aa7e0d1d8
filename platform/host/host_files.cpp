// DOS file handles on host files: the machine's file table and the file
// services on it.
#include "platform/host/host_files.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "format/dos_name.h"
#include "platform/dos_services.h"
#include "platform/host/drive_room.h"
#include "platform/host/host_machine.h"
#include "host_common/local_time.h"
#include "host_common/os/os.h"

namespace host {
namespace {

// A DOS time and date in local time as host seconds.
time_t DosToHostTime(uint16_t time, uint16_t date) { return FromDosStamp(DosStamp{time, date}); }

}  // namespace

// The range is checked before the table is indexed. A lost slot has fd -1, so it gives null here
// just as a free one does.
FileTable::OpenFile* FileTable::Lookup(int16_t handle) {
  if (handle < kFirstHandle || handle >= kHandles || files_[handle].fd < 0) return nullptr;
  return &files_[handle];
}

// Takes over fd: it lands in the lowest free slot or is closed here, so a caller never closes it
// after a failure. Lost slots are passed over, and handles run from 5 to 19.
int16_t FileTable::Adopt(int fd, const std::string& path) {
  for (int h = kFirstHandle; h < kHandles; ++h) {
    if (files_[h].fd < 0 && !files_[h].lost) {
      files_[h] = OpenFile();
      files_[h].fd = fd;
      files_[h].path = path;
      return static_cast<int16_t>(h);
    }
  }
  os::Close(fd);
  return -1;
}

void FileTable::CloseAll() {
  readOnlySeeks.clear();
  readOnlyReads = ReadCount();
  created.clear();
  for (auto& f : files_) {
    if (f.fd >= 0) os::Close(f.fd);
    f = OpenFile();
  }
}

// The slash is part of the comparison, so closing /d/a1 leaves /d/a10/F.TXT open.
void FileTable::CloseUnder(const std::string& folder) {
  for (auto& f : files_)
    if (f.fd >= 0 && f.path.compare(0, folder.size() + 1, folder + "/") == 0) {
      os::Close(f.fd);
      f = OpenFile();
      // Set after the reset, which would clear it. With fd at -1 every Lookup fails, while this
      // flag keeps Adopt from reusing the number.
      f.lost = true;
    }
}

void FileTable::RemoveUnfinished() {
  for (auto& f : files_)
    if (f.fd >= 0 && f.made) {
      os::Close(f.fd);
      os::Remove(f.path);
      f = OpenFile();
    }
}

bool FileTable::ReleaseLost(int16_t handle) {
  if (handle < kFirstHandle || handle >= kHandles || !files_[handle].lost) return false;
  files_[handle] = OpenFile();
  return true;
}

int FileTable::OpenHandles() const {
  int n = 0;
  for (auto& f : files_) n += f.fd >= 0;
  return n;
}

}  // namespace host

namespace {

// The size of the host file at path; 0 when there is none.
uint64_t SizeOf(const std::string& path) {
  os::FileInfo info;
  return os::Info(path, &info) && info.kind == os::Kind::kFile ? info.size : 0;
}

}  // namespace

// The disk fault is asked first, so LastDiskFault answers for this call even when the path does
// not resolve.
int16_t OpenRead(const char* path) {
  host::Machine& m = host::Bound();
  if (m.DiskFaultAt(path, false)) return -1;
  std::string hostPath;
  if (!m.drives.ResolvePath(path, false, &hostPath)) return -1;
  os::FileInfo info;
  if (!os::Info(hostPath, &info) || info.kind != os::Kind::kFile) return -1;
  int fd = os::OpenRead(hostPath);
  int16_t handle = fd < 0 ? -1 : m.files.Adopt(fd, hostPath);
  // This mark makes Read count against the injected read limit and has Read and Seek record what
  // they do.
  if (handle >= 0) m.files.Lookup(handle)->readOnly = true;
  return handle;
}

int16_t Read(int16_t handle, void* buffer, uint16_t count) {
  host::Machine& m = host::Bound();
  host::FileTable::OpenFile* f = m.files.Lookup(handle);
  if (!f) return -1;
  // A reference, so one allowance is shared by all files opened for reading and lasts across
  // calls; a negative value means no limit.
  long& left = m.faults.readBytesLeft;
  if (f->readOnly && left >= 0) {
    // With 100 bytes left, a request for 512 delivers nothing and drops the allowance to 0, so
    // later requests for one byte or more fail too.
    if (left < count) {
      left = 0;
      return -1;
    }
    // Charged by the bytes asked for, even if the file ends sooner.
    left -= count;
  }
  size_t done = 0;
  // The host may deliver less than asked, so reading goes on until count is reached or the file
  // ends. At the end of the file the result is short, or 0.
  while (done < count) {
    int64_t n = os::Read(f->fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) return done ? static_cast<int16_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (f->readOnly) {
    m.files.readOnlyReads.bytes += static_cast<int64_t>(done);
    ++m.files.readOnlyReads.calls;
  }
  return static_cast<int16_t>(done);
}

int16_t Write(int16_t handle, const void* buffer, uint16_t count) {
  host::Machine& m = host::Bound();
  host::FileTable::OpenFile* f = m.files.Lookup(handle);
  if (!f) return -1;
  long& left = m.faults.diskBytesLeft;
  uint16_t allowed = count;
  // With 300 bytes left, a write of 512 is cut to 300 and returns 300; the next one writes nothing
  // and returns 0.
  if (left >= 0 && left < count) allowed = static_cast<uint16_t>(left);
  DiskSpace* room = f->drive ? &m.config.diskFree[f->drive] : nullptr;
  os::FileInfo st;
  uint64_t sizeBefore = room && os::InfoOf(f->fd, &st) ? st.size : 0;
  if (room) {
    // A move by 0 only asks for the position.
    int64_t pos = os::Seek(f->fd, 0, SEEK_CUR);
    allowed = host::BytesThatFit(*room, sizeBefore, pos < 0 ? 0 : static_cast<uint64_t>(pos), allowed);
  }
  size_t done = 0;
  while (done < allowed) {
    int64_t n = os::Write(f->fd, static_cast<const char*>(buffer) + done, allowed - done);
    // A full disk writes fewer bytes without failing; a handle not open
    // for writing fails.
    if (n < 0 && errno != ENOSPC && done == 0) return -1;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Unlike in Read, only the bytes that really went out are charged.
  if (left >= 0) left -= static_cast<long>(done);
  // The new size is asked of the host, because a write inside the file need not make it longer.
  if (room && os::InfoOf(f->fd, &st)) host::Resize(room, sizeBefore, st.size);
  return static_cast<int16_t>(done);
}

int32_t Seek(int16_t handle, int32_t offset, int16_t from) {
  host::FileTable& files = host::Bound().files;
  host::FileTable::OpenFile* f = files.Lookup(handle);
  if (!f || from < 0 || from > 2) return -1;
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  int64_t before = os::Seek(f->fd, 0, SEEK_CUR);
  int64_t pos = os::Seek(f->fd, offset, kWhence[from]);
  if (pos < 0 || pos > 0x7FFFFFFF) return -1;
  // Tell comes through here as a move by 0 from the current position, so that form is not recorded
  // as a move.
  if (f->readOnly && !(from == kSeekCurrent && offset == 0))
    files.readOnlySeeks.push_back(
        host::SeekRecord{f->lastTell, static_cast<int32_t>(pos), static_cast<int32_t>(before)});
  return static_cast<int32_t>(pos);
}

int32_t Tell(int16_t handle) {
  int32_t pos = Seek(handle, 0, kSeekCurrent);
  if (host::FileTable::OpenFile* f = host::Bound().files.Lookup(handle)) f->lastTell = pos;
  return pos;
}

// Asked of the host file itself, so the position never moves.
int32_t FileSize(int16_t handle) {
  host::FileTable::OpenFile* f = host::Bound().files.Lookup(handle);
  os::FileInfo info;
  // A size of 2 GiB or more does not fit the signed 32-bit result and fails.
  if (!f || !os::InfoOf(f->fd, &info) || info.size > 0x7FFFFFFF) return -1;
  return static_cast<int32_t>(info.size);
}

int16_t CreateFile(const char* name, uint16_t) {
  host::Machine& m = host::Bound();
  if (m.DiskFaultAt(name, true)) return -1;
  std::string hostPath, leaf;
  if (!m.drives.ResolvePath(name, true, &hostPath, &leaf)) return -1;
  if (m.faults.failCreate.count(leaf)) return -1;
  // DOS opens the device; the DOS build then finds it is one, closes it
  // unwritten and fails.
  std::string base = leaf.substr(0, leaf.find('.'));
  // "CON .TXT" is thus checked as "CON". A base of blanks only becomes empty, since npos + 1 is 0.
  base.erase(base.find_last_not_of(' ') + 1);  // as DOS pads it
  if (IsDosDeviceName(base.data(), static_cast<uint16_t>(base.size())) ||
      m.config.drivers.count(base))
    return -1;
  os::FileInfo info;
  if (os::Info(hostPath, &info) && (info.kind != os::Kind::kFile || !info.writable)) return -1;
  char letter = host::DriveLetterOf(m, name);
  DiskSpace* room = host::RoomOf(m, letter);
  // Measured before CreateTruncate empties the file, as Resize needs the old length.
  uint64_t sizeBefore = room ? SizeOf(hostPath) : 0;
  int fd = os::CreateTruncate(hostPath);
  if (fd < 0) return -1;
  // Noted as soon as the host file is made or emptied, even if Adopt then finds no free handle.
  m.files.created.push_back(hostPath);
  if (room) host::Resize(room, sizeBefore, 0);
  int16_t handle = m.files.Adopt(fd, hostPath);
  if (handle >= 0) m.files.Lookup(handle)->made = true;
  // Set only on a drive with a limited size; with drive at 0, Write skips the space accounting.
  if (room && handle >= 0) m.files.Lookup(handle)->drive = letter;
  return handle;
}

// Only stores the stamp; Close applies it.
int16_t SetFileTime(int16_t handle, uint16_t time, uint16_t date) {
  host::FileTable::OpenFile* f = host::Bound().files.Lookup(handle);
  if (!f) return -1;
  f->dated = true;
  f->time = time;
  f->date = date;
  return 0;
}

int16_t Close(int16_t handle) {
  host::FileTable& files = host::Bound().files;
  host::FileTable::OpenFile* f = files.Lookup(handle);
  // Closing a lost handle succeeds once and frees its number.
  if (!f) return files.ReleaseLost(handle) ? 0 : -1;
  os::Close(f->fd);
  // Comes after the host close, so that no later write changes the time, and before the reset that
  // clears path and stamp.
  if (f->dated) os::SetModifiedAt(f->path, host::DosToHostTime(f->time, f->date));
  *f = host::FileTable::OpenFile();
  return 0;
}

int16_t DeleteFile(const char* name) {
  host::Machine& m = host::Bound();
  std::string hostPath;
  os::FileInfo info;
  // As DOS: a directory or a read-only file is not deleted.
  if (m.DiskFaultAt(name, true) || !m.drives.ResolvePath(name, false, &hostPath) || !os::Info(hostPath, &info) ||
      info.kind != os::Kind::kFile || !info.writable)
    return -1;
  if (!os::Remove(hostPath)) return -1;
  // Space is given back only once the file is gone, using the size read before the removal.
  if (DiskSpace* room = host::RoomOf(m, host::DriveLetterOf(m, name))) host::Resize(room, info.size, 0);
  return 0;
}

// Read, Write and Seek do not ask for disk faults, so they leave the last answer standing.
DiskFault LastDiskFault() { return host::Bound().lastFault; }
