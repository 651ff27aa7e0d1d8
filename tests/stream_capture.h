// Test helper: what a function writes to a C stream, as text. A temporary
// file stands in for a memory stream, which not every host's C library
// has (open_memstream is POSIX).
#ifndef VEXA_TESTS_STREAM_CAPTURE_H
#define VEXA_TESTS_STREAM_CAPTURE_H

#include <cstdio>
#include <functional>
#include <string>

namespace testing_support {

// Calls write with a stream and returns what it wrote there.
std::string Captured(const std::function<void(std::FILE*)>& write);

}  // namespace testing_support

#endif
