// The install payload inside the installer's own MZ header, and reading it
// (the layout is in payload_format.h). The installer file is read once, strictly
// forward, through a PayloadReader.
#ifndef VEXA_PAYLOAD_PAYLOAD_H
#define VEXA_PAYLOAD_PAYLOAD_H

#include <stdint.h>

#include "format/payload_format.h"
#include "payload/payload_reader.h"

enum class LookupResult : int16_t { kNone = 0, kFound = 1, kDamaged = 2 };
// Opens the installer file at path and reads its InstallHeader. Found when
// both magic words match (the reader then hands out what follows the
// header), else none; damaged instead of found when the header announces
// checksums whose length runs past the installer file or its MZ header (of
// a volume set: volume 1's bytes), or a volume set's announcement that
// cannot be followed. A set is then
// followed by the reader (FollowVolumeSet). reader->stream.file is the open handle, or -1
// when the file could not be opened; it stays open whatever the outcome. A
// defaultDir without NUL is cut at 79 characters.
LookupResult OpenPayload(const char* path, PayloadReader* reader, InstallHeader* header);

// True when the payload found announces checksums.
inline bool PayloadAnnounced(const PayloadReader* reader) { return reader->check.announced; }

enum class RecordResult : int16_t { kShort = -1, kEnd = 0, kFile = 1, kDamagedEnd = 2, kFolder = 3 };
// Reads the next 22-byte record: a file, a folder record (whatever its
// size), the end for the terminator (both halves of size 0, any kind but
// the folder record's), or short when the installer file ended within the
// record or could not be read (the record is not to be used). With
// checksums, a damaged end instead of the end when the terminator does not
// end the announced length or its CRC-32 is not the payload's.
RecordResult ReadFileRecord(PayloadReader* reader, FileRecord* record);

enum class ExtractResult : int16_t { kLost = -1, kOk = 0, kFailed = 1 };
// Reads a folder record's data into path (kFolderPathMax bytes, not
// NUL-terminated) and its length into *length: all of it, or the first
// kFolderPathMax bytes of a longer one, whose rest is consumed. Ok when its
// size is 1 to kFolderPathMax and all of it was read (whether the path is
// valid is the caller's question); failed for any other size or data cut
// short by the end of the installer file; lost when the installer file
// could not be read.
ExtractResult ReadFolderData(PayloadReader* reader, const FileRecord* record, char* path, int16_t* length);

// Creates record's file in the current directory (archive attribute), fills
// it from the installer file, sets its time and date and closes it. Ok when
// the file is complete; failed when it is not (not created, a short write,
// data cut short by the end of the installer file, a name that is not
// plain: no file is created then) with the data consumed all the same;
// lost when the reader no longer stands on a record (a compressed block
// could not be decoded, or the installer file could not be read). When the
// user abandons a volume set at a disk prompt (reader->stream.stopped), the data
// ends there: the file is not complete. A file that is not complete is
// removed again: only whole files stay.
ExtractResult ExtractFile(PayloadReader* reader, const FileRecord* record);

// Consumes a file's data without creating anything: failed or lost as for
// ExtractFile.
ExtractResult SkipFile(PayloadReader* reader, const FileRecord* record);

#endif
