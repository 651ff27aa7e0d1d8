#include "installer/destination.h"

#include "format/path_chars.h"
#include "format/upper_case.h"
#include "platform/dos_services.h"

namespace {
const char kRootPath[] = "\\";
}  // namespace

// A component longer than kMaxComponent would not fit the component buffer.
// DOS reads '/' as a separator the walk does not see (and one that opens a
// component as the root), and a component of dots only leaves the folder
// entered last: either would make folders the destination does not lie in.
bool IsWellFormedDestination(const char* path) {
  int16_t componentLength = 0;
  int16_t dots = 0;  // how many of the component's characters are dots
  for (int16_t i = 0;; ++i) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    if (c == '\\' || c == '\0') {
      if (componentLength > 0 && dots == componentLength) return false;
      if (c == '\0') return true;
      if (path[i + 1] == '\\') return false;
      componentLength = dots = 0;
    } else if (c == '/' || IsForbiddenPathChar(c)) {
      return false;
    } else if (c == ':') {
      if (i != 1) return false;
      // The drive letter before it belongs to no component.
      componentLength = dots = 0;
    } else if (++componentLength > kMaxComponent) {
      return false;
    } else if (c == '.') {
      ++dots;
    }
  }
}

DestinationResult PrepareDestination(const char* path) {
  if (path == nullptr || path[0] == '\0') return DestinationResult::kOk;
  // Validate before anything changes.
  if (!IsWellFormedDestination(path)) return DestinationResult::kMalformed;
  // Drive: a letter outside A..Z gives a number that never reads back.
  int16_t walk = 0;
  if (path[1] == ':') {
    int16_t drive = static_cast<int16_t>(UpperCase(static_cast<uint8_t>(path[0])) - 'A');
    SelectDrive(drive);
    if (CurrentDrive() != drive) return DestinationResult::kNoDrive;
    walk = 2;
  }
  if (path[walk] == '\\') {
    if (ChangeDir(kRootPath) != 0) return DestinationResult::kNoRoot;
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
    if (MakeDir(component) != 0) return DestinationResult::kNotMade;
    if (ChangeDir(component) != 0) return DestinationResult::kNotEntered;
  }
  return DestinationResult::kOk;
}
