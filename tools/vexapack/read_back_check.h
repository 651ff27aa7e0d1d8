// The check of a new installer before it takes its place: read back as the
// installer reads it, every file compared with what went in.
#ifndef VEXA_TOOLS_VEXAPACK_READ_BACK_CHECK_H
#define VEXA_TOOLS_VEXAPACK_READ_BACK_CHECK_H

#include <string>
#include <vector>

#include "pack/payload_model.h"
#include "tools/vexapack/further_volumes.h"

namespace vexapack {

// Walks exe (with the further volumes) and compares every file's size and
// CRC-32 with payload's. False with "OUTPUT: the new installer fails its
// check, nothing written: what" in error when they differ or the walk
// finds any fault.
bool CheckBuilt(const pack::Bytes& exe, const std::vector<VolumeInput>& further, const pack::Payload& payload,
                const std::string& output, std::string* error);

}  // namespace vexapack

#endif
