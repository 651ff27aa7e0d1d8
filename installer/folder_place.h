// Where the files of the copy phase go: the destination, or a folder below
// it that a folder record names, made from the outermost component inwards.
#ifndef VEXA_INSTALLER_FOLDER_PLACE_H
#define VEXA_INSTALLER_FOLDER_PLACE_H

#include <stdint.h>

// The current directory as the destination and the components entered
// below it. Zero-initialised: the destination itself.
struct FolderPlace {
  int16_t depth;  // components entered below the destination
  bool lost;      // a way back up failed: the destination can no longer be found
};

enum class FolderResult : int16_t { kEntered = 0, kFailed = -1 };
// Goes back to the destination, then makes and enters the folder path of
// a folder record (n bytes at path, not NUL-terminated). Entered when the
// current directory is that folder; failed when the path breaks the folder
// record's rules (nothing made), a component could not be made or entered
// (the components before it stay made), or the place is lost. Nothing is made outside the destination.
FolderResult EnterFolder(const char* path, int16_t n, FolderPlace* place);

// Goes back up to the destination. False when the place is lost.
bool ReturnToDestination(FolderPlace* place);

#endif
