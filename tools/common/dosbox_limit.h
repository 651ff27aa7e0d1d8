// The size of installer that DOSBox can start, as both tools report it.
#ifndef VEXA_TOOLS_COMMON_DOSBOX_LIMIT_H
#define VEXA_TOOLS_COMMON_DOSBOX_LIMIT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "pack/mz_header.h"

namespace dosbox_limit {

// For an installer file of fileBytes, more than kDosBoxMaxFileBytes:
// "N bytes, M more than the 1048064 (2047 pages of 512) that DOSBox can
// start: ...", the why included.
std::string Fault(size_t fileBytes);

}  // namespace dosbox_limit

#endif
