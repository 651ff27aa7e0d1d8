/*
 * Writes the message for an installer that is too large. The size has to be above the limit, or
 * the unsigned difference wraps: 1048576 bytes are 512 more than 1048064.
 */
#include "tools/common/dosbox_limit.h"


namespace dosbox_limit {

std::string Fault(size_t fileBytes) {
  return std::to_string(fileBytes) + " bytes, " + std::to_string(fileBytes - kDosBoxMaxFileBytes) +
         " more than the " + std::to_string(kDosBoxMaxFileBytes) + " (" +
         std::to_string(kDosBoxMaxPages) +
         " pages of 512) that DOSBox can start: its loader keeps only 11 bits of the MZ page count";
}

}  // namespace dosbox_limit
