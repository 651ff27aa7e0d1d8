// Output files are written under a temporary name beside their place and
// renamed into it, so that a failed write leaves no half file behind.
#ifndef VEXA_TOOLS_VEXAPACK_TEMP_FILE_H
#define VEXA_TOOLS_VEXAPACK_TEMP_FILE_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace vexapack {

// Creates a new file from *pattern, whose trailing XXXXXX it fills in, with
// the mode a file created under the process's umask gets (mkstemp's 0600
// would keep the output from others). Returns the open descriptor, or -1
// with errno set and no file left.
int CreateTempFile(std::string* pattern);

// Writes the size bytes at data to fd. False, with errno set, when a write
// fails or writes nothing.
bool WriteAll(int fd, const uint8_t* data, size_t size);

// Writes the size bytes at data as the file at path: under a temporary
// name beside it (PATH.XXXXXX), dated mtime when that is given, then
// renamed into its place. False with "PATH: cannot be written: reason" in
// error, path untouched and no temporary file left.
bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string* error,
                         const std::time_t* mtime = nullptr);

}  // namespace vexapack

#endif
