// The install payload inside the installer's own MZ header, and reading it.
//
// Layout of the own file: the 28-byte fixed MZ header; at P = relocation
// table offset + 4 x relocation count the 88-byte InstallHeader; then one
// 22-byte FileRecord per file, each directly followed by the file's data
// (exactly size bytes when stored, LZW blocks when compressed); then a
// record whose size is 0. The own file is read strictly forward.
#ifndef VEXA_PAYLOAD_PAYLOAD_H
#define VEXA_PAYLOAD_PAYLOAD_H

#include <stdint.h>

enum {
  kMzHeaderSize = 28,
  kInstallHeaderSize = 88,
  kFileRecordSize = 22,
  kMagic1 = 0x1959,
  kMagic2 = 0x6431,
  kDefaultDirSize = 80,
  kNameSize = 13,
};

struct InstallHeader {
  uint16_t magic1;
  uint16_t magic2;
  int32_t requiredKb;                 // compared and shown as signed
  char defaultDir[kDefaultDirSize];   // always NUL-terminated after reading
};

struct FileRecord {
  int32_t size;           // decoded length; 0 marks the terminator
  char name[kNameSize];   // 8.3 name, NUL-padded (may lack a NUL)
  uint8_t compressed;     // 0 stored, any other value LZW blocks
  uint16_t time;          // DOS packed time
  uint16_t date;          // DOS packed date
};

// Opens the own file at path read-only and reads its InstallHeader. Returns
// 1 when both magic words match (position then at P + 88), else 0. *ownFile
// is the open handle, or -1 when the file could not be opened; it stays
// open whatever the outcome. A defaultDir without NUL is cut at 79
// characters.
int16_t OpenPayload(const char* path, int16_t* ownFile, InstallHeader* header);

enum { kRecordShort = -1, kRecordEnd = 0, kRecordFile = 1 };
// Reads the next 22-byte record. kRecordFile for a file, kRecordEnd for the
// terminator (both halves of size 0), kRecordShort when the own file ended
// within the record (the record is not to be used).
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
