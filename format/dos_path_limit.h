// DOS's limit on the length of a path: a directory's path from the root
// (its leading '\' counted, the drive not) holds at most 64 characters, and
// a file's path that and its name. The installer keeps to it before it
// makes a folder; vexapack build checks a tree against it.
#ifndef VEXA_FORMAT_DOS_PATH_LIMIT_H
#define VEXA_FORMAT_DOS_PATH_LIMIT_H

#include <stdint.h>

enum { kDosDirPathMax = 64 };

// The length of the path from the root of a folder path n characters long
// below a directory whose path from the root is base characters long ("\"
// alone: 1). The folder path "\" alone is the directory itself.
inline int32_t FolderPathFromRoot(int32_t base, const char* path, int32_t n) {
  if (n == 1 && path[0] == '\\') return base;
  return (base == 1 ? 1 : base + 1) + n;
}

// True when that folder keeps within DOS's limit; false too when base is
// not a length (below 1: the directory's path is unknown).
inline bool FolderFitsDosPath(int32_t base, const char* path, int32_t n) {
  return base >= 1 && FolderPathFromRoot(base, path, n) <= kDosDirPathMax;
}

#endif
