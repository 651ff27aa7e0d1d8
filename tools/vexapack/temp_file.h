// Output files are written under a temporary name beside their place and
// renamed into it, so that a failed write leaves no half file behind.
#ifndef VEXA_TOOLS_VEXAPACK_TEMP_FILE_H
#define VEXA_TOOLS_VEXAPACK_TEMP_FILE_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vexapack {

// Writes the size bytes at data to fd. False, with errno set, when a write
// fails or writes nothing.
bool WriteAll(int fd, const uint8_t* data, size_t size);

// A file written in pieces under a temporary name beside path
// (PATH.XXXXXX), renamed into its place by Commit; left unfinished (or
// failed) it leaves no file behind and path untouched.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();
  // False when the temporary file cannot be made; Commit then says why.
  bool Open(const std::string& path);
  bool Write(const uint8_t* data, size_t size);
  // Dates the file mtime when that is given and renames it into place.
  // False with "PATH: cannot be written: reason" in error for the first
  // failure since Open.
  bool Commit(std::string* error, const std::time_t* mtime = nullptr);

 private:
  std::string path_, temp_;
  int fd_ = -1;
  bool ok_ = false;
  int errno_ = 0;
};

// Writes the size bytes at data as the file at path: under a temporary
// name beside it (PATH.XXXXXX), dated mtime when that is given, then
// renamed into its place. False with "PATH: cannot be written: reason" in
// error, path untouched and no temporary file left.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime = nullptr);

// Moves each file temps[i] to its place paths[i], all together or not at
// all: a file already at a place is moved aside first (PATH.old-XXXXXX)
// and removed once every file is in place; when any move fails, every
// place gets back what it held and the temporary files are left for their
// owner to remove. False with "PATH: cannot be written: reason" in error
// for the place that failed (a directory at a place is refused as one).
bool MoveAllIntoPlace(const std::vector<std::string>& temps, const std::vector<std::string>& paths,
                      std::string* error);

}  // namespace vexapack

#endif
