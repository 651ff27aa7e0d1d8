// The headers a walk starts from: the MZ fields that place the payload,
// the install header, and a set's announcement in it.
#ifndef VEXA_TOOLS_VEXAPACK_WALK_HEADERS_H
#define VEXA_TOOLS_VEXAPACK_WALK_HEADERS_H

#include <cstddef>
#include <cstdint>

#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// Reads the headers of a file of fileBytes bytes whose first headBytes
// bytes are at head (all of them, or at least those through the install
// header) into w, with *limit where the payload area ends (for a set,
// where volume 1's part of the stream ends). False after the damage in w
// when the walk cannot go on; a damaged checksum announcement is a fault
// beside it.
bool ReadHeaders(const uint8_t* head, size_t headBytes, size_t fileBytes, size_t* limit, Walked* w);

}  // namespace vexapack

#endif
