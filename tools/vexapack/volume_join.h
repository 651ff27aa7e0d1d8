// Joining a set's further volumes onto the walk's stream: each is checked
// for its header, identity, number and byte count before its payload is
// added, and their CRC-32s are checked on a thread of their own while the
// walk decodes.
#ifndef VEXA_TOOLS_VEXAPACK_VOLUME_JOIN_H
#define VEXA_TOOLS_VEXAPACK_VOLUME_JOIN_H

#include <future>
#include <vector>

#include "tools/vexapack/further_volumes.h"
#include "tools/vexapack/joined_stream.h"
#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// Adds volumes 2 and on of the set that w announces from further (any left
// out count as missing) to stream while each belongs there, recording each
// in w->volumes; the first that does not ends the stream, which the walk
// then finds cut short. The future returned sets w->volumeFaults: each
// volume's CRC-32 that does not match, in order, then the volume that did
// not belong. It runs as launch allows, on a reader of its own.
std::future<void> JoinVolumes(const std::vector<VolumeInput>& further, std::launch launch, JoinedStream* stream,
                              Walked* w);

}  // namespace vexapack

#endif
