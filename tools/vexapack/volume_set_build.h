// vexapack build's volume sets: the payload cut into volumes, each written
// under a temporary name and moved to its place once all are checked, all
// together or not at all.
#ifndef VEXA_TOOLS_VEXAPACK_VOLUME_SET_BUILD_H
#define VEXA_TOOLS_VEXAPACK_VOLUME_SET_BUILD_H

#include <cstdio>
#include <string>
#include <vector>

#include "pack/byte_sink.h"
#include "pack/payload_model.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/input_tree.h"

namespace vexapack {

// Cuts the payload in sink into the set's volumes, written to disk as
// they are cut. A payload that volume 1 holds whole is the one plain
// installer and is read back and checked as any; a set's LZW blocks were
// each decoded again as they were made, and each further volume is read
// back against its CRC-32, so that no set needs to be held in memory.
// False with one line in error; faults name named. An earlier set's
// volume that cannot be removed is a line in warnings.
bool BuildVolumeSet(const BuildOptions& options, const InputTree& tree, const pack::Payload& payload,
                    const pack::Bytes& stub, pack::ByteSink* sink, const pack::Layout& layout,
                    const std::string& named, std::vector<std::string>* warnings, std::string* error,
                    std::FILE* report);

}  // namespace vexapack

#endif
