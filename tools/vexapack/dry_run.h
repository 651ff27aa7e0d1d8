// vexapack build --dry-run: what would go into the installer.
#ifndef VEXA_TOOLS_VEXAPACK_DRY_RUN_H
#define VEXA_TOOLS_VEXAPACK_DRY_RUN_H

#include <cstdio>

#include "pack/payload_model.h"
#include "tools/vexapack/input_tree.h"

namespace vexapack {

// Every folder and file as it would go in, in payload order (DOS path,
// size, packing, the link it came through), then the totals.
void WriteDryRun(const InputTree& tree, const pack::Payload& payload, std::FILE* out);

}  // namespace vexapack

#endif
