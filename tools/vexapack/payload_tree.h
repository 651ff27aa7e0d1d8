// The product's tree as a payload: each folder's record and files, each
// file read in pieces and packed into the payload stream as it is read.
#ifndef VEXA_TOOLS_VEXAPACK_PAYLOAD_TREE_H
#define VEXA_TOOLS_VEXAPACK_PAYLOAD_TREE_H

#include <string>
#include <vector>

#include "pack/payload_model.h"
#include "pack/payload_stream.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/input_tree.h"

namespace vexapack {

// True when the build may cut the payload into a volume set.
bool CutsIntoVolumes(const BuildOptions& options);

// "vexapack: the payload's temporary file cannot be WHAT: reason".
std::string PayloadSinkFault(const std::string& what);

// The payload's files without its folder records.
std::vector<const pack::PayloadFile*> FilesOf(const pack::Payload& payload);

// Writes the top folder's files, then each folder's record and files, into
// the stream, and each file's name, date, size, CRC-32 and packing (not its
// bytes) into payload. Unless the payload may be cut into volumes, a tree
// whose sizes make the MZ header's limit certain is refused before a byte
// is read, and the file that takes the data as written past it as soon as
// its bytes read make that certain. False with one line in error.
bool LoadTree(const InputTree& tree, const BuildOptions& options, pack::PayloadStream* stream,
              pack::Payload* payload, std::string* error);

}  // namespace vexapack

#endif
