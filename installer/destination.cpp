#include "installer/destination.h"

#include "platform/dos_services.h"
#include "installer/path_chars.h"

namespace {
const char kRootPath[] = "\\";
}  // namespace

// A component longer than kMaxComponent would not fit the component buffer.
bool IsWellFormedDestination(const char* path) {
  int16_t componentLength = 0;
  for (int16_t i = 0; path[i] != '\0'; ++i) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    if (IsForbiddenPathChar(c)) return false;
    if (c == '\\') {
      if (path[i + 1] == '\\') return false;
      componentLength = 0;
    } else if (c == ':') {
      if (i != 1) return false;
      // The drive letter before it belongs to no component.
      componentLength = 0;
    } else if (++componentLength > kMaxComponent) {
      return false;
    }
  }
  return true;
}

int16_t PrepareDestination(const char* path) {
  if (path == nullptr || path[0] == '\0') return kDestinationOk;
  // Validate before anything changes.
  if (!IsWellFormedDestination(path)) return kDestinationMalformed;
  // Drive: a letter outside A..Z gives a number that never reads back.
  int16_t walk = 0;
  if (path[1] == ':') {
    int16_t drive = static_cast<int16_t>(UpperCase(static_cast<uint8_t>(path[0])) - 'A');
    SelectDrive(drive);
    if (CurrentDrive() != drive) return kDestinationNoDrive;
    walk = 2;
  }
  if (path[walk] == '\\') {
    if (ChangeDir(kRootPath) != 0) return kDestinationNoRoot;
    ++walk;
  }
  // Components, each entered before the next is looked at.
  char component[kMaxComponent + 1];
  while (path[walk] != '\0') {
    int16_t length = 0;
    while (path[walk] != '\0' && path[walk] != '\\') component[length++] = path[walk++];
    component[length] = '\0';
    if (path[walk] == '\\') ++walk;
    if (ChangeDir(component) == 0) continue;
    if (MakeDir(component) != 0) return kDestinationNotMade;
    if (ChangeDir(component) != 0) return kDestinationNotEntered;
  }
  return kDestinationOk;
}
