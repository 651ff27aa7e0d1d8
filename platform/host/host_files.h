// The host machine's table of DOS file handles on host files. Handles start
// at 5, after the five that DOS opens for every program, and are at most 20,
// DOS's default.
#ifndef VEXA_PLATFORM_HOST_HOST_FILES_H
#define VEXA_PLATFORM_HOST_HOST_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_control.h"

namespace host {

class FileTable {
 public:
  enum { kFirstHandle = 5, kHandles = 20 };
  struct OpenFile {
    int fd = -1;
    bool readOnly = false;
    int32_t lastTell = -1;
    std::string path;
    char drive = 0;  // its drive letter, for a file created on a sized drive
    bool dated = false;
    uint16_t time = 0, date = 0;
    // The file's disk left its drive: as on DOS, the handle stays taken
    // (no file opened later gets its number) and every call on it fails,
    // until the program closes it.
    bool lost = false;
    bool made = false;  // opened by CreateFile: a file being written
  };

  FileTable() = default;
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  ~FileTable() { CloseAll(); }

  // Closes every handle and forgets what was read and created.
  void CloseAll();
  // Closes the files under a host folder, their disk having left its
  // drive: their handles are lost until the program closes them.
  void CloseUnder(const std::string& folder);
  // Closes and removes every file that CreateFile opened and the program
  // has not closed: a run cut short leaves no file half written.
  void RemoveUnfinished();
  // Frees handle when it is lost; false when it is not.
  bool ReleaseLost(int16_t handle);
  // Handles still open.
  int OpenHandles() const;
  // The open file of handle, or null.
  OpenFile* Lookup(int16_t handle);
  // A handle for host file descriptor fd of path; -1 (fd closed) when every
  // handle is taken.
  int16_t Adopt(int fd, const std::string& path);

  // Every explicit move of a file opened for reading: the position the last
  // Tell gave (-1 before any) and where the move went. A reader that goes
  // strictly forward never moves behind its last Tell.
  std::vector<SeekRecord> readOnlySeeks;
  // What Read delivered from files opened for reading: bytes and calls.
  ReadCount readOnlyReads;
  // The host path of every file CreateFile opened (made, or emptied when it
  // stood), in order.
  std::vector<std::string> created;

 private:
  OpenFile files_[kHandles];
};

}  // namespace host

#endif
