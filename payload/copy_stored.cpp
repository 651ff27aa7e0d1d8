// The copy of a stored file.
#include "payload/copy_buffer.h"
#include "payload/payload.h"
#include "platform/dos_services.h"

int16_t CopyStored(int16_t ownFile, int16_t outFile, int32_t size) {
  // A negative size is damage: there is no count of bytes to take.
  if (size < 0) return kCopyIncomplete;
  int16_t result = kCopyComplete;
  int32_t remaining = size;
  for (;;) {
    // 1. Read the next chunk; 2. nothing read ends the copy.
    uint16_t want = static_cast<uint16_t>(remaining < kCopyBufferSize ? remaining : int32_t{kCopyBufferSize});
    int16_t got = Read(ownFile, gCopyBuffer, want);
    if (got <= 0) break;
    SumPayload(gCopyBuffer, static_cast<uint16_t>(got));
    // 3. Write what was read.
    if (outFile >= 0 && Write(outFile, gCopyBuffer, static_cast<uint16_t>(got)) != got)
      result = kCopyIncomplete;
    // 4. On with the rest.
    remaining -= got;
  }
  if (remaining > 0) return kCopyIncomplete;
  return result;
}
