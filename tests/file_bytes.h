// Whole host files as bytes, for tests and benchmarks (no test framework).
#ifndef VEXA_TESTS_FILE_BYTES_H
#define VEXA_TESTS_FILE_BYTES_H

#include <string>

#include "pack/payload_writer.h"

namespace testing_support {

// The file's bytes; empty when it cannot be read.
pack::Bytes ReadFile(const std::string& path);
// Creates or replaces the file with exactly these bytes.
void WriteFile(const std::string& path, const pack::Bytes& data);

}  // namespace testing_support

#endif
