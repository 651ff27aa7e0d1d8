// The copy of one file's data from the installer file to the file being
// installed: stored bytes as they stand, compressed ones block by block.
// Both pass through the reader; decoded data passes through the copy
// buffer, stored data is written straight from the reader's window.
#ifndef VEXA_PAYLOAD_FILE_COPY_H
#define VEXA_PAYLOAD_FILE_COPY_H

#include <stdint.h>

#include "payload/payload_reader.h"

// Complete: every byte read and written. Incomplete: the data was consumed,
// and the reader stands behind it (or at the end of the installer file),
// but the output is not whole: a write came short, there was no output
// file, or the installer file ended first. Lost: the reader no longer
// stands behind the data: a block could not be decoded (malformed, or no
// memory for the dictionary), or the installer file could not be read.
enum class CopyResult : int16_t { kLost = -1, kComplete = 0, kIncomplete = 1 };

// Copies size stored bytes to outFile (-1: the bytes are only consumed).
CopyResult CopyStored(PayloadReader* reader, int16_t outFile, int32_t size);

// Decodes a compressed file of size bytes, one block per 16,384-byte chunk,
// into outFile (-1: only consumed, and incomplete at best).
CopyResult CopyCompressed(PayloadReader* reader, int16_t outFile, int32_t size);

#endif
