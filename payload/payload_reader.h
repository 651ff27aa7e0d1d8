// The one reader of the installer's own file: it owns a window of the file
// and hands out its bytes strictly forward, each at most once. A refill
// carries the bytes not yet handed out to the window's start and reads
// behind them; the reader never seeks back, and seeks forward only to skip
// what it need not read.
#ifndef VEXA_PAYLOAD_PAYLOAD_READER_H
#define VEXA_PAYLOAD_PAYLOAD_READER_H

#include <stdint.h>

#include "payload/payload_check.h"

enum { kReaderWindowSize = 16386 };

struct PayloadReader {
  int16_t file;      // the open own file, or -1
  uint16_t start;    // window[start..end) is read and not yet handed out
  uint16_t end;
  int32_t windowAt;  // the file offset of window[0]
  bool failed;       // a read failed: where the file stands is unknown
  PayloadCheck check;  // the count and CRC-32 of the payload bytes handed out
};

// Opens path read-only for reading from offset 0. False, with r->file -1,
// when it cannot be opened.
bool OpenReader(PayloadReader* r, const char* path);
// Closes the own file (if open).
void CloseReader(PayloadReader* r);

// Makes at least n bytes (at most kReaderWindowSize) stand at ReaderData,
// refilling when fewer do. Returns the bytes that stand there: fewer than n
// only when the file ended or a read failed (r->failed).
uint16_t ReaderFill(PayloadReader* r, uint16_t n);

// The window behind ReaderData.
extern uint8_t gReaderWindow[kReaderWindowSize];

// The bytes read and not yet handed out, and their count.
inline const uint8_t* ReaderData(const PayloadReader* r) { return gReaderWindow + r->start; }
inline uint16_t ReaderAvailable(const PayloadReader* r) { return static_cast<uint16_t>(r->end - r->start); }

// Hands out the next n bytes (at most ReaderAvailable): every byte the
// installer takes from its own file passes here once, and is counted, and
// with checksums summed, into r->check.
void ReaderTake(PayloadReader* r, uint16_t n);

// Moves on to offset, which must not lie behind ReaderPosition: within the
// window, or by a seek forward. The bytes passed over are not handed out.
void ReaderSkipTo(PayloadReader* r, int32_t offset);

// The file offset of the next byte to be handed out.
inline int32_t ReaderPosition(const PayloadReader* r) { return r->windowAt + r->start; }

#endif
