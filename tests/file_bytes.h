// Whole host files as bytes, for tests and benchmarks (no test framework).
#ifndef VEXA_TESTS_FILE_BYTES_H
#define VEXA_TESTS_FILE_BYTES_H

#include <map>
#include <string>

#include "pack/payload_writer.h"

namespace testing_support {

// The characters of s as bytes.
inline pack::Bytes Of(const std::string& s) { return pack::Bytes(s.begin(), s.end()); }
// a followed by b.
inline pack::Bytes Cat(pack::Bytes a, const pack::Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The file's bytes; empty when it cannot be read.
pack::Bytes ReadFile(const std::string& path);
// Creates or replaces the file with exactly these bytes.
void WriteFile(const std::string& path, const pack::Bytes& data);
// Every entry below folder by its relative path: "DIR/" with no contents for
// a folder, the file's contents for a file.
std::map<std::string, std::string> Tree(const std::string& folder);

}  // namespace testing_support

#endif
