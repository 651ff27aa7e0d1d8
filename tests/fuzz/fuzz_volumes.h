// A fuzz input as a volume set, so that the targets that read sets meet the
// set announcement and the volume headers: volume 1 runs up to the first
// "VXV1" behind its fixed MZ header, each further volume from one "VXV1" to
// the next (an input without the tag is one installer file).
#ifndef VEXA_TESTS_FUZZ_FUZZ_VOLUMES_H
#define VEXA_TESTS_FUZZ_FUZZ_VOLUMES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

struct InputVolumes {
  Bytes first;                 // volume 1: the installer file
  std::vector<Bytes> further;  // volumes 2 and on, in input order
};

InputVolumes SplitVolumes(const uint8_t* data, size_t size);

// Writes volume 1 to installerPath and the further volumes beside it as
// BASE.002 and on: BASE the base name volume 1 announces when its set is
// plausible, else INSTALL. Returns the paths of the further volumes.
std::vector<std::string> WriteVolumes(const InputVolumes& volumes, const std::string& installerPath);

// Of a plausible set (false otherwise): the payload stream as an installer
// reads it into *stream: volume 1's bytes from P, then of each further
// volume in turn the count of bytes its header gives, up to the first
// volume that holds fewer than its count.
bool JoinedStream(const InputVolumes& volumes, Bytes* stream);

}  // namespace fuzz

#endif
