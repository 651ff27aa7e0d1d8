// The copy of a stored file.
#include "payload/file_copy.h"
#include "platform/dos_services.h"

CopyResult CopyStored(PayloadReader* reader, int16_t outFile, int32_t size) {
  // A negative size is damage: there is no count of bytes to take.
  if (size < 0) return CopyResult::kIncomplete;
  CopyResult result = CopyResult::kComplete;
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t have = ReaderAvailable(reader) ? ReaderAvailable(reader) : ReaderFill(reader, 1);
    if (reader->stream.failed) return CopyResult::kLost;
    if (have == 0) return CopyResult::kIncomplete;
    uint16_t n = remaining < have ? static_cast<uint16_t>(remaining) : have;
    if (outFile >= 0 && Write(outFile, ReaderData(reader), n) != static_cast<int16_t>(n)) result = CopyResult::kIncomplete;
    ReaderTake(reader, n);
    remaining -= n;
  }
  return result;
}
