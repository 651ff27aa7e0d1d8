// The one reader of the payload stream (volume_stream.h): it owns a window
// of the stream and hands out its bytes strictly forward, each at most
// once. A refill carries the bytes not yet handed out to the window's start
// and reads behind them; the reader never goes back, nor seeks: what it
// need not hand out it reads past. Offsets here are stream offsets.
#ifndef VEXA_PAYLOAD_PAYLOAD_READER_H
#define VEXA_PAYLOAD_PAYLOAD_READER_H

#include <stdint.h>

#include "payload/payload_check.h"
#include "payload/volume_stream.h"

enum { kReaderWindowSize = 16386 };

// The window behind ReaderData.
extern uint8_t gReaderWindow[kReaderWindowSize];

struct PayloadReader {
  uint16_t start;        // window[start..end) is read and not yet handed out
  uint16_t end;
  int32_t windowOffset;  // the stream offset of window[0]
  PayloadCheck check;    // the count and CRC-32 of the payload bytes handed out
  VolumeStream stream;   // where the bytes come from
};

// Opens the stream of the installer file at path, at offset 0. False, with
// r->stream.file -1, when it cannot be opened.
inline bool OpenReader(PayloadReader* r, const char* path) {
  r->start = r->end = 0;
  r->windowOffset = 0;
  r->check = PayloadCheck{};
  return OpenStream(&r->stream, path);
}

// Closes the file open (if any).
inline void CloseReader(PayloadReader* r) { CloseStream(&r->stream); }

// FollowVolumeSet (volume_stream.h) for the install header that
// ReaderData shows: bytes of the window past volume 1's end are dropped.
inline SetResult ReaderFollowVolumeSet(PayloadReader* r, uint32_t payloadOffset, uint32_t* firstBytes) {
  int32_t readTo = r->windowOffset + r->end;
  SetResult set = FollowVolumeSet(&r->stream, gReaderWindow + r->start, payloadOffset, &readTo, firstBytes);
  r->end = static_cast<uint16_t>(readTo - r->windowOffset);
  return set;
}

// Makes at least n bytes (at most kReaderWindowSize) stand at ReaderData,
// refilling when fewer do. Returns the bytes that stand there: fewer than n
// only when the stream ended, a read failed or the set's volumes disagree
// with its announcement (r->stream.failed), or the user abandoned the set
// at a disk prompt (r->stream.stopped).
uint16_t ReaderFill(PayloadReader* r, uint16_t n);

// The bytes read and not yet handed out, and their count.
inline const uint8_t* ReaderData(const PayloadReader* r) { return gReaderWindow + r->start; }
inline uint16_t ReaderAvailable(const PayloadReader* r) { return static_cast<uint16_t>(r->end - r->start); }

// Hands out the next n bytes (at most ReaderAvailable): every byte the
// installer takes from its installer file passes here once, and is counted, and
// with checksums summed, into r->check.
void ReaderTake(PayloadReader* r, uint16_t n);

// Moves on to streamOffset, which must not lie behind ReaderStreamOffset:
// within the window, or by reading on (a failed read or the stream's end
// leaves the reader short of it). The bytes passed over are not handed
// out.
void ReaderSkipTo(PayloadReader* r, int32_t streamOffset);

// The stream offset of the next byte to be handed out.
inline int32_t ReaderStreamOffset(const PayloadReader* r) { return r->windowOffset + r->start; }

#endif
