/*
 * Folds folder path, backslash and name into one running CRC-32, so a repeated path shows up as an
 * equal number.
 */
#include "installer/installed_paths.h"

#include "format/crc32.h"
#include "format/payload_format.h"
#include "format/upper_case.h"

namespace {

uint32_t AddUpper(uint32_t crc, const char* text, int16_t n) {
  for (int16_t i = 0; i < n; ++i) {
    uint8_t c = UpperCase(static_cast<uint8_t>(text[i]));
    crc = Crc32(crc, &c, 1);
  }
  return crc;
}

}  // namespace

void EnterPathFolder(InstalledPaths* paths, const char* path, int16_t n) {
  // "\" alone is the destination itself.
  paths->folder = n == 1 && path[0] == '\\' ? 0 : AddUpper(0, path, n);
}

bool RecordInstalledPath(InstalledPaths* paths, const char* name) {
  // The bound ends a name that fills its field without a NUL.
  int16_t n = 0;
  while (n < kNameSize && name[n] != '\0') ++n;
  // In the destination the folder value is 0, so A.DAT is hashed as "\A.DAT".
  uint32_t crc = AddUpper(AddUpper(paths->folder, "\\", 1), name, n);
  for (uint16_t i = 0; i < paths->count; ++i)
    if (paths->crc[i] == crc) return false;
  if (paths->count < kInstalledPathsKept) paths->crc[paths->count++] = crc;
  return true;
}
