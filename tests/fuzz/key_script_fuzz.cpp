// The key-script reader on arbitrary text: it answers or names the line,
// and what it reads is a moment for every non-empty line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/key_script.h"
#include "tests/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<host::KeyLine> lines;
  std::string error;
  if (!host::ParseKeyScript(text, &lines, &error)) {
    fuzz::Check(error.rfind("line ", 0) == 0, "an error names its line");
    return 0;
  }
  int previous = 0;
  for (const host::KeyLine& line : lines) {
    fuzz::Check(line.sourceLine > previous, "lines in order");
    fuzz::Check(line.poll >= 0, "poll counts are not negative");
    previous = line.sourceLine;
  }
  return 0;
}
