// The install payload inside the installer's own MZ header, and reading it
// (the layout is in payload_format.h). The own file is read strictly
// forward.
#ifndef VEXA_PAYLOAD_PAYLOAD_H
#define VEXA_PAYLOAD_PAYLOAD_H

#include <stdint.h>

#include "payload/payload_format.h"

// Opens the own file at path read-only and reads its InstallHeader. Returns
// 1 when both magic words match (position then at P + 88), else 0. *ownFile
// is the open handle, or -1 when the file could not be opened; it stays
// open whatever the outcome. A defaultDir without NUL is cut at 79
// characters.
// With checksums announced, kLookupDamaged instead of 1 when the announced
// length runs past the own file's end or its MZ header.
enum { kLookupNone = 0, kLookupFound = 1, kLookupDamaged = 2 };
int16_t OpenPayload(const char* path, int16_t* ownFile, InstallHeader* header);

// True when the payload found announces checksums.
bool PayloadAnnounced();
// Counts payload bytes handed out into the payload's CRC-32.
void SumPayload(const uint8_t* data, uint16_t count);

enum { kRecordShort = -1, kRecordEnd = 0, kRecordFile = 1, kRecordDamagedEnd = 2 };
// Reads the next 22-byte record. kRecordFile for a file, kRecordEnd for the
// terminator (both halves of size 0), kRecordShort when the own file ended
// within the record (the record is not to be used). With checksums,
// kRecordDamagedEnd for a terminator that does not end the announced length
// or whose CRC-32 differs from the payload's.
int16_t ReadFileRecord(int16_t ownFile, FileRecord* record);

// True when name is a plain file name for the current directory: a NUL
// within its 13 bytes, not empty, not "." or "..", and no '\', '/' or ':'.
bool IsPlainFileName(const char* name);

enum { kExtractLost = -1, kExtractOk = 0, kExtractFailed = 1 };
// Creates record's file in the current directory (archive attribute), fills
// it from the own file, sets its time and date and closes it. kExtractOk
// when the file is complete; kExtractFailed when it is not (not created,
// a short write, data cut short by the end of the own file, a name that is
// not plain: no file is created then) with the data consumed all the same;
// kExtractLost when a compressed block could not be decoded, so that the
// own file no longer stands on a record.
int16_t ExtractFile(int16_t ownFile, const FileRecord* record);

enum { kCopyLost = -1, kCopyComplete = 0, kCopyIncomplete = 1 };
// Copies size stored bytes from the own file to outFile through the copy
// buffer (outFile -1: the bytes are only consumed). kCopyComplete when all
// were read and written; kCopyIncomplete when a write came short or the own
// file ended first. Leaves the own file size bytes further on, unless it
// ended first.
int16_t CopyStored(int16_t ownFile, int16_t outFile, int32_t size);

#endif
