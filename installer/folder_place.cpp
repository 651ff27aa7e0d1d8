/*
 * Moves the current directory one component at a time and counts each step in depth, so that as
 * many ".." moves lead back before the next folder.
 */
#include "installer/folder_place.h"

#include "format/payload_rules.h"
#include "platform/dos_services.h"

namespace {
const char kParent[] = "..";
}  // namespace

bool ReturnToDestination(FolderPlace* place) {
  while (!place->lost && place->depth > 0) {
    if (ChangeDir(kParent) != 0)
      place->lost = true;
    else
      --place->depth;
  }
  return !place->lost;
}

FolderResult EnterFolder(const char* path, int16_t n, FolderPlace* place) {
  if (!ReturnToDestination(place) || CheckFolderRecord(n, path) != RecordFault::kNone) return FolderResult::kFailed;
  // A lone backslash means the destination itself; the loop would read it as an empty component.
  if (n == 1 && path[0] == '\\') return FolderResult::kEntered;
  // Each component is a valid 8.3 name: at most 12 characters.
  char component[kDosNameMax + 1];
  for (int16_t at = 0; at < n;) {
    int16_t length = 0;
    while (at < n && path[at] != '\\') component[length++] = path[at++];
    component[length] = '\0';
    ++at;
    if (ChangeDir(component) != 0 && (MakeDir(component) != 0 || ChangeDir(component) != 0)) return FolderResult::kFailed;
    // Counted only once entered, so after a failure midway depth still matches the way back.
    ++place->depth;
  }
  return FolderResult::kEntered;
}
