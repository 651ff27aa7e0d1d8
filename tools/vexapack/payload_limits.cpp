/*
 * Sums the payload's fixed costs and words the fault when a total overruns the format; callers add
 * the files' data to the first result and pass it to the second.
 */
#include "tools/vexapack/payload_limits.h"

#include "format/payload_format.h"

namespace vexapack {

uint64_t PayloadOverhead(uint64_t files, uint64_t folderBytes, bool checksums) {
  // The second kFileRecordSize is the terminator, there even with no files.
  return kInstallHeaderSize + files * kFileRecordSize + folderBytes + kFileRecordSize +
         (checksums ? files * kFileTableEntrySize : 0);
}

std::string PayloadLimitFault(uint64_t payloadOffset, uint64_t payloadBytes, uint64_t files, bool checksums,
                              bool least) {
  if (checksums && files > kMostFiles)
    return "the product has " + std::to_string(files) + " files; the terminator counts at most " +
           std::to_string(kMostFiles) + " file records";
  // Inclusive end: offset 28 with 4294967268 bytes ends at 4294967295 and fits. Both zero would
  // wrap around and fault.
  if (payloadOffset + payloadBytes - 1 <= kLargestStreamEnd) return "";
  const std::string limit = std::to_string(kLargestStreamEnd) +
                            " (4 GB less one), the most the format's 32-bit length and offsets reach; no "
                            "installer or volume set holds it";
  // Offset 0 reports a length, not a position; only this wording uses least.
  if (payloadOffset == 0)
    return "the payload would take " + std::string(least ? "at least " : "") + std::to_string(payloadBytes) +
           " bytes, past the " + limit;
  return "the payload would end at byte " + std::to_string(payloadOffset + payloadBytes - 1) + ", past byte " +
         limit;
}

}  // namespace vexapack
