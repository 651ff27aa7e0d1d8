#include "payload/payload_reader.h"

#include "platform/dos_services.h"

uint8_t gReaderWindow[kReaderWindowSize];

bool OpenReader(PayloadReader* r, const char* path) {
  r->file = OpenRead(path);
  r->start = r->end = 0;
  r->windowAt = 0;
  r->failed = false;
  r->check = PayloadCheck{false, 0, 0, 0};
  return r->file >= 0;
}

void CloseReader(PayloadReader* r) {
  if (r->file >= 0) Close(r->file);
  r->file = -1;
}

uint16_t ReaderFill(PayloadReader* r, uint16_t n) {
  if (n > kReaderWindowSize) n = kReaderWindowSize;
  if (ReaderAvailable(r) >= n || r->file < 0 || r->failed) return ReaderAvailable(r);
  // Carry the tail to the start, then read behind it until n bytes stand
  // or the file ends.
  uint16_t tail = ReaderAvailable(r);
  for (uint16_t i = 0; i < tail; ++i) gReaderWindow[i] = gReaderWindow[r->start + i];
  r->windowAt += r->start;
  r->start = 0;
  r->end = tail;
  while (r->end < n) {
    int16_t got = Read(r->file, gReaderWindow + r->end, static_cast<uint16_t>(kReaderWindowSize - r->end));
    if (got < 0) r->failed = true;
    if (got <= 0) break;
    r->end = static_cast<uint16_t>(r->end + got);
  }
  return ReaderAvailable(r);
}

void ReaderTake(PayloadReader* r, uint16_t n) {
  SumPayloadBytes(&r->check, ReaderData(r), n);
  r->start = static_cast<uint16_t>(r->start + n);
}

void ReaderSkipTo(PayloadReader* r, int32_t offset) {
  int32_t ahead = offset - ReaderPosition(r);
  if (ahead <= ReaderAvailable(r)) {
    r->start = static_cast<uint16_t>(r->start + ahead);
    return;
  }
  // Past the window: drop it and go on from offset.
  if (Seek(r->file, offset, kSeekStart) != offset) r->failed = true;
  r->windowAt = offset;
  r->start = r->end = 0;
}
