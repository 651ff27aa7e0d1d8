// The install payload inside the installer's own MZ header, and reading it
// (the layout is in payload_format.h). The own file is read once, strictly
// forward, through a PayloadReader.
#ifndef VEXA_PAYLOAD_PAYLOAD_H
#define VEXA_PAYLOAD_PAYLOAD_H

#include <stdint.h>

#include "format/payload_format.h"
#include "payload/payload_reader.h"

enum { kLookupNone = 0, kLookupFound = 1, kLookupDamaged = 2 };
// Opens the own file at path and reads its InstallHeader. Returns
// kLookupFound when both magic words match (the reader then hands out what
// follows the header), else kLookupNone; kLookupDamaged instead of
// kLookupFound when the header announces checksums whose length runs past
// the own file or its MZ header (of a volume set: volume 1's bytes), or a
// volume set's announcement that cannot be followed. A set is then
// followed by the reader (FollowVolumeSet). reader->file is the open handle, or -1
// when the file could not be opened; it stays open whatever the outcome. A
// defaultDir without NUL is cut at 79 characters.
int16_t OpenPayload(const char* path, PayloadReader* reader, InstallHeader* header);

// True when the payload found announces checksums.
inline bool PayloadAnnounced(const PayloadReader* reader) { return reader->check.announced; }

enum { kRecordShort = -1, kRecordEnd = 0, kRecordFile = 1, kRecordDamagedEnd = 2, kRecordFolder = 3 };
// Reads the next 22-byte record. kRecordFile for a file, kRecordFolder for
// a folder record (whatever its size), kRecordEnd for the terminator (both
// halves of size 0, any kind but the folder record's), kRecordShort when the own file ended
// within the record or could not be read (the record is not to be used).
// With checksums, kRecordDamagedEnd instead of kRecordEnd when the
// terminator does not end the announced length or its CRC-32 is not the
// payload's.
int16_t ReadFileRecord(PayloadReader* reader, FileRecord* record);

// Reads a folder record's data into path (kFolderPathMax bytes, not
// NUL-terminated) and its length into *length: all of it, or the first
// kFolderPathMax bytes of a longer one, whose rest is consumed. kExtractOk
// when its size is 1 to kFolderPathMax and all of it was read (whether the
// path is valid is the caller's question); kExtractFailed for any other size
// or data cut short by the end of the own file; kExtractLost when the own
// file could not be read.
int16_t ReadFolderData(PayloadReader* reader, const FileRecord* record, char* path, int16_t* length);

enum { kExtractLost = -1, kExtractOk = 0, kExtractFailed = 1 };
// Creates record's file in the current directory (archive attribute), fills
// it from the own file, sets its time and date and closes it. kExtractOk
// when the file is complete; kExtractFailed when it is not (not created,
// a short write, data cut short by the end of the own file, a name that is
// not plain: no file is created then) with the data consumed all the same;
// kExtractLost when the reader no longer stands on a record (a compressed
// block could not be decoded, or the own file could not be read). When the
// user abandons a volume set at a disk prompt (reader->stopped), the data
// ends there: the file is not complete. A file that is not complete is
// removed again: only whole files stay.
int16_t ExtractFile(PayloadReader* reader, const FileRecord* record);

// Consumes a file's data without creating anything: kExtractFailed, or
// kExtractLost as for ExtractFile.
int16_t SkipFile(PayloadReader* reader, const FileRecord* record);

#endif
