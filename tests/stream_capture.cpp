/*
 * Lets the writer fill a temporary file, then reads it back from its start into a string.
 */
#include "tests/stream_capture.h"

namespace testing_support {

std::string Captured(const std::function<void(std::FILE*)>& write) {
  std::FILE* out = std::tmpfile();
  if (!out) return "(no temporary file for the stream)";
  write(out);
  std::string text;
  std::rewind(out);
  // An int tells EOF from the byte 0xFF.
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return text;
}

}  // namespace testing_support
