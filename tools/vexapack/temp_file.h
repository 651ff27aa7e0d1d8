// Output files are written under a temporary name beside their place and
// renamed into it, so that a failed write leaves no half file behind.
#ifndef VEXA_TOOLS_VEXAPACK_TEMP_FILE_H
#define VEXA_TOOLS_VEXAPACK_TEMP_FILE_H

#include <cstddef>
#include <cstdint>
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

}  // namespace vexapack

#endif
