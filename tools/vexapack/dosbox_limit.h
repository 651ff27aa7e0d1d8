// The size of installer that DOSBox can start.
#ifndef VEXA_TOOLS_VEXAPACK_DOSBOX_LIMIT_H
#define VEXA_TOOLS_VEXAPACK_DOSBOX_LIMIT_H

#include <cstddef>
#include <string>

namespace vexapack {

// For an installer file of fileBytes, more than kDosBoxMaxFileBytes:
// "N bytes, M more than the 1048064 (2047 pages of 512) that DOSBox can
// start: ...", the why included.
std::string DosboxLimitFault(size_t fileBytes);

}  // namespace vexapack

#endif
