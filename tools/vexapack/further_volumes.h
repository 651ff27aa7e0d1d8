// Finding a set's further volumes beside volume 1: BASE.002 and on, as DOS
// finds them (the name in any case), read whole or opened for reading in
// pieces.
#ifndef VEXA_TOOLS_VEXAPACK_FURTHER_VOLUMES_H
#define VEXA_TOOLS_VEXAPACK_FURTHER_VOLUMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// A further volume handed to the walk: the name to give it in faults, and
// its bytes when it was found, held in bytes or, when fd is open, read
// from fd (fileBytes long; the descriptor stays the caller's).
struct VolumeInput {
  std::string file;
  bool found = false;
  std::string why;  // when not found: why it could not be read
  Bytes bytes;
  int fd = -1;
  size_t fileBytes = 0;
};

// The volumes that the set of volume 1 (exe, at path) announces, read from
// dir, or from path's folder when dir is empty: BASE.002 and on, the name's
// case as it stands or, when no file has it, any case. Opened, not read,
// when open (the caller closes each fd).
std::vector<VolumeInput> ReadFurtherVolumes(const std::string& path, const Bytes& exe, const std::string& dir,
                                            bool open = false);
// The same for a volume 1 of fileBytes bytes of which head holds the first
// headBytes, at least those through the install header.
std::vector<VolumeInput> FurtherVolumesOf(const std::string& path, const uint8_t* head, size_t headBytes,
                                          size_t fileBytes, const std::string& dir, bool open);

}  // namespace vexapack

#endif
