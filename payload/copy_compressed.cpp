// The copy of a compressed file: the reader feeds each block to the
// decoder, which writes it into the copy buffer.
#include "payload/copy_buffer.h"
#include "payload/file_copy.h"
#include "payload/lzw_decoder.h"
#include "platform/dos_services.h"

namespace {

// Decodes the block of count bytes at the reader into the copy buffer,
// bringing more of the installer file while the decoder asks for it. False when
// it could not be decoded.
bool DecodeFromReader(PayloadReader* reader, uint16_t count, void* dictionary) {
  LzwStream s;
  LzwStart(&s, gCopyBuffer, count, dictionary);
  for (;;) {
    s.nextIn = ReaderData(reader);
    s.availIn = ReaderAvailable(reader);
    LzwResult result = DecodeBlock(&s);
    ReaderTake(reader, static_cast<uint16_t>(s.nextIn - ReaderData(reader)));
    if (result == LzwResult::kDone) return true;
    if (result != LzwResult::kMoreInput) return false;
    // The decoder left at most two bytes: one more must come.
    if (ReaderFill(reader, static_cast<uint16_t>(s.availIn + 1)) <= s.availIn) return false;
  }
}

}  // namespace

CopyResult CopyCompressed(PayloadReader* reader, int16_t outFile, int32_t size) {
  // A negative size is damage: there is no count of bytes to take.
  if (size < 0) return CopyResult::kIncomplete;
  CopyResult result = outFile < 0 ? CopyResult::kIncomplete : CopyResult::kComplete;
  if (size == 0) return result;
  // One dictionary for the file's blocks, each decoded afresh into it; with
  // no memory for it the file cannot be had.
  void* dictionary = Allocate(kLzwDictionaryBytes);
  if (!dictionary) return CopyResult::kLost;
  for (int32_t remaining = size; remaining > 0;) {
    uint16_t count = LzwNextChunk(remaining);
    if (!DecodeFromReader(reader, count, dictionary)) {
      result = CopyResult::kLost;
      break;
    }
    if (outFile >= 0 && Write(outFile, gCopyBuffer, count) != static_cast<int16_t>(count)) result = CopyResult::kIncomplete;
    remaining -= count;
  }
  Free(dictionary);
  return result;
}
