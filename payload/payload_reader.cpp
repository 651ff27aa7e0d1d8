#include "payload/payload_reader.h"

uint8_t gReaderWindow[kReaderWindowSize];

uint16_t ReaderFill(PayloadReader* r, uint16_t n) {
  if (n > kReaderWindowSize) n = kReaderWindowSize;
  if (ReaderAvailable(r) >= n) return ReaderAvailable(r);
  // Carry the tail to the start, then read behind it until n bytes stand
  // or the stream ends.
  uint16_t tail = ReaderAvailable(r);
  for (uint16_t i = 0; i < tail; ++i) gReaderWindow[i] = gReaderWindow[r->start + i];
  r->windowOffset += r->start;
  r->start = 0;
  r->end = tail;
  while (r->end < n) {
    uint16_t got = StreamRead(&r->stream, gReaderWindow + r->end, static_cast<uint16_t>(kReaderWindowSize - r->end));
    if (got == 0) break;
    r->end = static_cast<uint16_t>(r->end + got);
  }
  return ReaderAvailable(r);
}

void ReaderTake(PayloadReader* r, uint16_t n) {
  SumPayloadBytes(&r->check, ReaderData(r), n);
  r->start = static_cast<uint16_t>(r->start + n);
}

void ReaderSkipTo(PayloadReader* r, int32_t streamOffset) {
  // Through the window, refilled as often as it takes: the stream is only
  // ever read forward, across volumes too.
  for (;;) {
    int32_t ahead = streamOffset - ReaderStreamOffset(r);
    if (ahead <= ReaderAvailable(r)) {
      r->start = static_cast<uint16_t>(r->start + ahead);
      return;
    }
    r->start = r->end;
    if (ReaderFill(r, kReaderWindowSize) == 0) return;
  }
}
