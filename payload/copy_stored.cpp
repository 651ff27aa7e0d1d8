// The copy of a stored file.
#include "payload/file_copy.h"
#include "platform/dos_services.h"

int16_t CopyStored(PayloadReader* reader, int16_t outFile, int32_t size) {
  // A negative size is damage: there is no count of bytes to take.
  if (size < 0) return kCopyIncomplete;
  int16_t result = kCopyComplete;
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t have = ReaderAvailable(reader) ? ReaderAvailable(reader) : ReaderFill(reader, 1);
    if (reader->failed) return kCopyLost;
    if (have == 0) return kCopyIncomplete;
    uint16_t n = remaining < have ? static_cast<uint16_t>(remaining) : have;
    if (outFile >= 0 && Write(outFile, ReaderData(reader), n) != static_cast<int16_t>(n)) result = kCopyIncomplete;
    ReaderTake(reader, n);
    remaining -= n;
  }
  return result;
}
