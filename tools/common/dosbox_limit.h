// The size of installer that DOSBox can start, as both tools report it.
#ifndef VEXA_TOOLS_COMMON_DOSBOX_LIMIT_H
#define VEXA_TOOLS_COMMON_DOSBOX_LIMIT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/mz_layout.h"

// DOSBox keeps only the low 11 bits of the page count: a program of more
// than 2,047 pages (1,048,064 bytes) does not load there as it does in DOS.
const uint16_t kDosBoxMaxPages = 2047;
const uint32_t kDosBoxMaxFileBytes = uint32_t{kDosBoxMaxPages} * kMzPageSize;  // 1,048,064

namespace dosbox_limit {

// For an installer file of fileBytes, more than kDosBoxMaxFileBytes:
// "N bytes, M more than the 1048064 (2047 pages of 512) that DOSBox can
// start: ...", the why included.
std::string Fault(size_t fileBytes);

}  // namespace dosbox_limit

#endif
