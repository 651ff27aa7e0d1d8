// The space an installed product takes on its disk, as vexapack build
// announces it by default.
#ifndef VEXA_TOOLS_VEXAPACK_REQUIRED_SPACE_H
#define VEXA_TOOLS_VEXAPACK_REQUIRED_SPACE_H

#include <cstdint>

#include "pack/payload_model.h"

namespace vexapack {

// The required space in KB: every file in whole 4 KB clusters, and one
// cluster for each folder the payload makes.
int32_t RequiredKb(const pack::Payload& payload);

}  // namespace vexapack

#endif
