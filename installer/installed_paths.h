// The paths the copy phase has installed, so that a second record of the
// same path fails instead of overwriting the first. Each path is kept as
// its CRC-32 (folder path, '\', name, upper case). DOS leaves the installer
// no heap beside the decoder's dictionary, so the first kInstalledPathsKept
// paths are kept, in the data segment; a later path is checked against
// those only.
#ifndef VEXA_INSTALLER_INSTALLED_PATHS_H
#define VEXA_INSTALLER_INSTALLED_PATHS_H

#include <stdint.h>

enum { kInstalledPathsKept = 64 };

// Zero-initialised: no path yet, the destination as the folder.
struct InstalledPaths {
  uint16_t count;
  uint32_t folder;  // CRC-32 of the current folder's path ("" for the destination)
  uint32_t crc[kInstalledPathsKept];
};

// The folder record's path (n bytes at path) becomes the current folder.
void EnterPathFolder(InstalledPaths* paths, const char* path, int16_t n);

// Records name (a record's 13-byte name field) in the current folder.
// False when it was recorded before (the same path, or by a one in 4
// billion chance one of the same CRC-32); true otherwise. The CRC table
// must have been made.
bool RecordInstalledPath(InstalledPaths* paths, const char* name);

#endif
