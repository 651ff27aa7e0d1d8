// EditField on arbitrary initial texts and key sequences. Input: a length
// byte (taken modulo 80), that many bytes of initial text, then the keys.
// What must hold: Enter or Esc ends it, the text stays within its buffer
// and NUL-terminated, grows past the width only if it started longer, a
// clean initial text stays clean (no blank, control code or forbidden
// character typed in), and nothing outside the field's cells is drawn
// (unless the initial text holds bytes that move the console's cursor,
// which only a damaged install header can deliver).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/host/host_machine.h"
#include "screen/line_editor.h"
#include "format/path_chars.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

enum { kBuffer = 80, kGuard = 16, kWidth = 46, kFieldRow = 13, kFieldLeft = 18 };

bool MovesCursor(const char* text) {
  for (const char* p = text; *p; ++p)
    if (*p == 7 || *p == 8 || *p == 10 || *p == 13) return true;
  return false;
}

bool Clean(const char* text) {
  for (const char* p = text; *p; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c <= 32 || IsForbiddenPathChar(c)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t length = data[0] % kBuffer;
  if (length > size - 1) length = size - 1;
  static char buffer[kBuffer + kGuard];
  std::memset(buffer, 0x5A, sizeof buffer);
  std::memcpy(buffer, data + 1, length);
  buffer[length] = '\0';
  size_t startLength = std::strlen(buffer);
  bool startClean = Clean(buffer);
  bool startMoves = MovesCursor(buffer);
  host::Config cfg;
  host::KeyLine keys;
  keys.codes.assign(data + 1 + length, data + size);
  // Two Enters end any sequence, even one that ends inside an extended key.
  keys.codes.push_back(13);
  keys.codes.push_back(13);
  cfg.keys.push_back(keys);
  host::Machine machine;
  host::Binding bound(machine);
  if (!machine.Start(cfg, nullptr)) return 0;
  SetWindow(16, 6, 65, 20);
  std::string before = machine.screen.CaptureBytes();
  EditEnd result = EditField(3, 8, buffer, kWidth);
  fuzz::Check(result == EditEnd::kEnter || result == EditEnd::kEsc, "Enter or Esc ends the editing");
  for (size_t i = kBuffer; i < sizeof buffer; ++i) fuzz::Check(buffer[i] == 0x5A, "stays in its buffer");
  size_t endLength = strnlen(buffer, kBuffer);
  fuzz::Check(endLength < kBuffer, "NUL-terminated");
  fuzz::Check(endLength <= (startLength > kWidth ? startLength : size_t{kWidth}), "bounded by the width");
  if (startClean) fuzz::Check(Clean(buffer), "only path characters are typed");
  std::string after = machine.screen.CaptureBytes();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool field = row == kFieldRow && col >= kFieldLeft && col < kFieldLeft + kWidth;
      size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
      if (!field && !startMoves) fuzz::Check(before.compare(at, 2, after, at, 2) == 0, "draws only the field");
    }
  return 0;
}
