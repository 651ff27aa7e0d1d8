// Reading a whole file into memory, as every tool reads its inputs: only a
// regular file (a folder, a device or a pipe is refused before anything is
// read, and a named pipe never holds the tool up), at most a given size,
// and one line naming the file when it cannot be read.
#ifndef VEXA_TOOLS_COMMON_WHOLE_FILE_H
#define VEXA_TOOLS_COMMON_WHOLE_FILE_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace whole_file {

struct Limits {
  // Larger files are refused before they are read, as what ("a key
  // script") in the message.
  size_t maxBytes = std::numeric_limits<size_t>::max();
  const char* what = "such a file";
};

// Reads the file at path whole into data, and its modification time into
// mtime when that is given. False with one line in error: "PATH: cannot
// be read: REASON", "PATH: is not a regular file" or "PATH: is N bytes;
// WHAT has at most M".
bool Read(const std::string& path, std::vector<uint8_t>* data, std::string* error, const Limits& limits = Limits(),
          std::time_t* mtime = nullptr);

// Opens the file at path for reading in pieces, refusing what Read
// refuses, with its size in *size. The descriptor (the caller closes it),
// or -1 with the line in error.
int Open(const std::string& path, size_t* size, std::string* error);

// The same into a string.
bool ReadText(const std::string& path, std::string* text, std::string* error, const Limits& limits = Limits());

}  // namespace whole_file

#endif
