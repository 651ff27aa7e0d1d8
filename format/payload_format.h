// The layout of an installer file's payload, in one place for the
// installer, the writer in pack/ and the tools (the MZ header around it is
// in mz_layout.h). docs/payload-format.md is its reference, with the rules,
// the checksums and folder records; the constants here follow it.
//
// The file is an MZ program. Its fixed 28-byte header places the payload at
// P = relocation table offset + 4 x relocation count, behind the relocation
// table and inside the header (which ends at header paragraphs x 16). At P
// stands the 88-byte install header; then one 22-byte record per file, each
// directly followed by the file's data (exactly size bytes when stored, one
// LZW block per 16,384-byte chunk otherwise); then the terminator, a record
// whose size is 0. Every field is little-endian.
#ifndef VEXA_FORMAT_PAYLOAD_FORMAT_H
#define VEXA_FORMAT_PAYLOAD_FORMAT_H

#include <stdint.h>

#include "format/dos_name.h"
#include "format/little_endian.h"
#include "format/mz_layout.h"

// The install header at P.
enum {
  kInstallHeaderSize = 88,
  kHeaderMagic1 = 0,
  kHeaderMagic2 = 2,
  kHeaderRequiredKb = 4,    // signed
  kHeaderDefaultDir = 8,    // 80 bytes, NUL-terminated text
  kDefaultDirSize = 80,
  kMagic1 = 0x1959,
  kMagic2 = 0x6431,
};
// The checksum announcement: the last 8 bytes of defaultDir (header bytes
// 80-87, NUL padding in the plain format) hold "VXC1" and a 32-bit length
// L, the payload bytes from the header's first byte up to and including the
// terminator. It counts only when the path's NUL lies before defaultDir
// byte 72, which the 46-character limit below guarantees for our writer.
enum {
  kHeaderAnnouncement = 80,
  kHeaderAnnouncedLength = 84,
  kAnnouncedPathLimit = 72,
};
const uint8_t kAnnouncementTag[4] = {'V', 'X', 'C', '1'};

// True when the path in the install header at header ends before
// defaultDir byte 72, leaving the announcement's bytes to it.
inline bool PathLeavesAnnouncement(const uint8_t* header) {
  const uint8_t* dir = header + kHeaderDefaultDir;
  for (int16_t i = 0; i < kAnnouncedPathLimit; ++i)
    if (dir[i] == 0) return true;
  return false;
}

// True when the install header at header announces checksums; *length is
// then L.
inline bool ReadAnnouncement(const uint8_t* header, uint32_t* length) {
  if (!PathLeavesAnnouncement(header)) return false;
  for (int16_t i = 0; i < 4; ++i)
    if (header[kHeaderAnnouncement + i] != kAnnouncementTag[i]) return false;
  *length = Le32(header + kHeaderAnnouncedLength);
  return true;
}

// Writes the announcement of length into the install header at header,
// whose path must end before defaultDir byte 72.
inline void PutAnnouncement(uint8_t* header, uint32_t length) {
  for (int16_t i = 0; i < 4; ++i) header[kHeaderAnnouncement + i] = kAnnouncementTag[i];
  PutLe32(header + kHeaderAnnouncedLength, length);
}

struct InstallHeader {
  uint16_t magic1;
  uint16_t magic2;
  int32_t requiredKb;                 // compared and shown as signed
  char defaultDir[kDefaultDirSize];   // always NUL-terminated after reading
};

// The header at p (kInstallHeaderSize bytes); a defaultDir without NUL is
// cut at 79 characters.
inline void ReadInstallHeader(const uint8_t* p, InstallHeader* header) {
  header->magic1 = Le16(p + kHeaderMagic1);
  header->magic2 = Le16(p + kHeaderMagic2);
  header->requiredKb = static_cast<int32_t>(Le32(p + kHeaderRequiredKb));
  for (int16_t i = 0; i < kDefaultDirSize; ++i) header->defaultDir[i] = static_cast<char>(p[kHeaderDefaultDir + i]);
  header->defaultDir[kDefaultDirSize - 1] = '\0';
}

// Writes header's kInstallHeaderSize bytes at p, the default directory as
// its 80 bytes stand.
inline void PutInstallHeader(uint8_t* p, const InstallHeader& header) {
  PutLe16(p + kHeaderMagic1, header.magic1);
  PutLe16(p + kHeaderMagic2, header.magic2);
  PutLe32(p + kHeaderRequiredKb, static_cast<uint32_t>(header.requiredKb));
  for (int16_t i = 0; i < kDefaultDirSize; ++i) p[kHeaderDefaultDir + i] = static_cast<uint8_t>(header.defaultDir[i]);
}

inline bool HasPayloadMagic(const uint8_t* header) {
  return Le16(header + kHeaderMagic1) == kMagic1 && Le16(header + kHeaderMagic2) == kMagic2;
}

// A record: one per file, and the terminator.
enum {
  kFileRecordSize = 22,
  kRecordSizeField = 0,     // signed 32-bit decoded length; 0: the terminator
  kRecordName = 4,          // 13 bytes, 8.3 name NUL-padded
  kRecordKind = 17,         // the kind byte, see the kinds below
  kRecordTime = 18,         // DOS packed time
  kRecordDate = 20,         // DOS packed date
  kNameSize = 13,
};

// Record kinds by the kind byte. Every value but the stored one and the
// folder record's reads as LZW blocks, as the format's first version
// defined it.
enum {
  kKindStored = 0,
  kKindLzw = 1,     // what the writer puts for compressed data
  kKindFolder = 2,  // a folder record, below
};
inline bool IsStoredKind(uint8_t kind) { return kind == kKindStored; }
inline bool IsFolderKind(uint8_t kind) { return kind == kKindFolder; }

// A folder record (docs/payload-format.md, "Folder records"): its size n,
// at most 64, counts the bytes of its data, a folder path relative to the
// destination that follows it as a stored file's data would. A record of
// size 0 with this kind is a folder record too (a failed one), not the
// terminator.
enum { kFolderPathMax = 64 };

struct FileRecord {
  int32_t size;           // decoded length; 0 marks the terminator
  char name[kNameSize];   // 8.3 name, NUL-padded (may lack a NUL)
  uint8_t kind;           // the kind byte: stored, LZW or folder (the kinds above)
  uint16_t time;          // DOS packed time
  uint16_t date;          // DOS packed date
};

inline void ReadFileRecordFields(const uint8_t* p, FileRecord* record) {
  record->size = static_cast<int32_t>(Le32(p + kRecordSizeField));
  for (int16_t i = 0; i < kNameSize; ++i) record->name[i] = static_cast<char>(p[kRecordName + i]);
  record->kind = p[kRecordKind];
  record->time = Le16(p + kRecordTime);
  record->date = Le16(p + kRecordDate);
}

inline void PutFileRecord(uint8_t* p, const FileRecord& record) {
  PutLe32(p + kRecordSizeField, static_cast<uint32_t>(record.size));
  for (int16_t i = 0; i < kNameSize; ++i) p[kRecordName + i] = static_cast<uint8_t>(record.name[i]);
  p[kRecordKind] = record.kind;
  PutLe16(p + kRecordTime, record.time);
  PutLe16(p + kRecordDate, record.date);
}

// True when the n bytes at path are a folder path by the rules above.
inline bool IsValidFolderPath(const char* path, int32_t n) {
  if (n < 1 || n > kFolderPathMax) return false;
  if (n == 1 && path[0] == '\\') return true;
  int32_t start = 0;
  for (int32_t i = 0; i <= n; ++i) {
    if (i < n && path[i] != '\\') continue;
    char upper[kDosNameMax + 1];
    int32_t length = i - start;
    if (length < 1 || length > kDosNameMax ||
        CheckDosName(path + start, static_cast<uint16_t>(length), upper) != DosNameFault::kOk)
      return false;
    start = i + 1;
  }
  return true;
}

// With checksums announced, the terminator carries after its zero size the
// CRC-32 of every payload byte before it (header included), the CRC-32 of
// the file table and the count of file records; its other bytes stay 0.
// The file table follows it directly: one 32-bit CRC-32 per file record, in
// record order, of the file's decoded content.
enum {
  kTerminatorPayloadCrc = 4,
  kTerminatorTableCrc = 8,
  kTerminatorFileCount = 12,  // 16-bit
  kFileTableEntrySize = 4,
};

// The installer's edit field holds 46 characters: the longest destination
// a user can type, and so the longest default directory an installer may
// carry (a longer one could not be shown or edited).
enum { kDestinationFieldWidth = 46 };

#endif
