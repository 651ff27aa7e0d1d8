// The rules an installer file's payload must follow, over memory, each
// answering with a typed fault: where the payload stands, what a record is,
// whether a file record, a folder record and the checksum announcement are
// sound. The installer, the tools' walk of a whole file and the fuzz targets
// all judge a payload by these; each says in its own words what a fault
// means to its user.
#ifndef VEXA_FORMAT_PAYLOAD_RULES_H
#define VEXA_FORMAT_PAYLOAD_RULES_H

#include <stdint.h>

#include "format/dos_name.h"
#include "format/mz_layout.h"
#include "format/payload_format.h"

// What keeps a file from carrying a payload.
enum class PayloadFault : int16_t {
  kNone,
  kNotMz,              // shorter than the fixed MZ header, or no "MZ"
  kRelocationsInside,  // P lies inside the fixed MZ header
  kNoRoom,             // the payload area ends before an install header fits
  kBadMagic,           // the install header's magic words are not the format's
};

// Whether the install header fits the payload area that ends at areaEnd
// (the MZ header's end, or the file's end when that comes first): P behind
// the fixed header, P + 88 within the area.
inline PayloadFault CheckPayloadPlace(const MzLayout& mz, uint32_t areaEnd) {
  if (mz.payloadOffset < kMzHeaderSize) return PayloadFault::kRelocationsInside;
  if (mz.payloadOffset > areaEnd || areaEnd - mz.payloadOffset < kInstallHeaderSize) return PayloadFault::kNoRoom;
  return PayloadFault::kNone;
}

// The end of the payload area of a file of fileBytes bytes: the MZ header's
// end, or the file's when that comes first.
inline uint32_t PayloadAreaEnd(const MzLayout& mz, uint32_t fileBytes) {
  return mz.headerBytes < fileBytes ? mz.headerBytes : fileBytes;
}

// Finds the payload of the fileBytes bytes at file: an MZ program whose
// payload area holds an install header with the magic words. *mz is filled
// whenever the fixed header is there.
inline PayloadFault FindPayload(const uint8_t* file, uint32_t fileBytes, MzLayout* mz) {
  if (fileBytes < kMzHeaderSize || !IsMzSignature(file)) return PayloadFault::kNotMz;
  *mz = ReadMzLayout(file);
  PayloadFault place = CheckPayloadPlace(*mz, PayloadAreaEnd(*mz, fileBytes));
  if (place != PayloadFault::kNone) return place;
  return HasPayloadMagic(file + mz->payloadOffset) ? PayloadFault::kNone : PayloadFault::kBadMagic;
}

// What a record is, by its size and kind byte alone.
enum class RecordKind : int16_t {
  kFile,        // any kind but the folder record's, with a size other than 0
  kFolder,      // the folder record's kind, whatever its size
  kTerminator,  // size 0 with any other kind
};

inline RecordKind ClassifyRecord(const FileRecord& record) {
  if (IsFolderKind(record.kind)) return RecordKind::kFolder;
  return record.size == 0 ? RecordKind::kTerminator : RecordKind::kFile;
}

// What makes a record damaged.
enum class RecordFault : int16_t {
  kNone,
  kNameWithoutNul,  // no NUL within the 13 bytes of the name
  kNameNotDos,      // not an upper-case DOS 8.3 name (IsRecordName)
  kNegativeSize,
  kFolderSize,      // a folder record's size is not 1 to 64
  kFolderPath,      // a folder path that breaks the rules (IsValidFolderPath)
};

// True when the 13-byte name field holds a record name as vexapack writes
// it: a NUL within the field before which stands a DOS 8.3 name in upper
// case (a base of 1 to 8 characters, optionally a dot and an extension of 1
// to 3) of letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~, not a DOS
// device's name (CON, NUL.TXT: IsDosDeviceName), whose data DOS would send
// to the device. No wildcard, blank, path or byte outside 21h-7Eh; lower
// case is refused, so that no two names differ only by case.
inline bool IsRecordName(const char* name) {
  uint16_t length = 0;
  while (length < kNameSize && name[length] != '\0') ++length;
  if (length == kNameSize || length > kDosNameMax) return false;
  char upper[kDosNameMax + 1];
  if (CheckDosName(name, length, upper) != DosNameFault::kOk) return false;
  for (uint16_t i = 0; i < length; ++i)
    if (upper[i] != name[i]) return false;
  return true;
}

// True when name (a record name's field) is one the installer starts as
// the configuration program: a record name ending in ".EXE" or ".COM".
inline bool IsProgramName(const char* name) {
  if (!IsRecordName(name)) return false;
  uint16_t length = 0;
  while (name[length] != '\0') ++length;
  if (length < 5 || name[length - 4] != '.') return false;
  const char* e = name + length - 3;
  return (e[0] == 'E' && e[1] == 'X' && e[2] == 'E') || (e[0] == 'C' && e[1] == 'O' && e[2] == 'M');
}

// True when the first bytes of a program named by IsProgramName can be
// started: any .COM, an .EXE only with "MZ" or "ZM" (count bytes at head
// read from its start).
inline bool IsStartableProgram(const char* name, const uint8_t* head, int16_t count) {
  uint16_t length = 0;
  while (name[length] != '\0') ++length;
  if (name[length - 3] == 'C') return true;
  return count >= 2 && IsMzSignature(head, true);
}

// The checks of a file record (not the terminator), before its data is read.
inline RecordFault CheckFileRecord(const FileRecord& record) {
  if (!IsRecordName(record.name)) {
    for (int16_t i = 0; i < kNameSize; ++i)
      if (record.name[i] == '\0') return RecordFault::kNameNotDos;
    return RecordFault::kNameWithoutNul;
  }
  return record.size < 0 ? RecordFault::kNegativeSize : RecordFault::kNone;
}

// The size of a folder record: 1 to 64.
inline RecordFault CheckFolderSize(int32_t size) {
  return size < 1 || size > kFolderPathMax ? RecordFault::kFolderSize : RecordFault::kNone;
}

// The checks of a folder record of size bytes whose data is path.
inline RecordFault CheckFolderRecord(int32_t size, const char* path) {
  if (CheckFolderSize(size) != RecordFault::kNone) return RecordFault::kFolderSize;
  return IsValidFolderPath(path, size) ? RecordFault::kNone : RecordFault::kFolderPath;
}

// What is wrong with the checksum announcement.
enum class AnnouncementFault : int16_t {
  kNone,
  kTooShort,   // L leaves no room for the install header and a terminator
  kPastArea,   // P + L runs past the end of the payload area
  kDamagedTag, // plain format, but header bytes 80-87 are not all NUL
};

// In the plain format the install header's bytes 80-87 are NUL after the
// path's NUL; any other content there (a flipped bit in the "VXC1" tag, for
// one) is damage. A path whose NUL lies at defaultDir byte 72 or later owns
// those bytes, and an announcement fills them: both are sound.
inline AnnouncementFault CheckPlainTail(const uint8_t* header) {
  uint32_t length;
  if (!PathLeavesAnnouncement(header) || ReadAnnouncement(header, &length)) return AnnouncementFault::kNone;
  for (int16_t i = kHeaderAnnouncement; i < kInstallHeaderSize; ++i)
    if (header[i] != 0) return AnnouncementFault::kDamagedTag;
  return AnnouncementFault::kNone;
}

// Whether the announced length L leaves room for the header and a
// terminator, and the part of the payload that this file holds (L itself,
// or volume 1's bytes of a volume set) lies within the payload area that
// ends at areaEnd.
inline AnnouncementFault CheckAnnouncedPart(uint32_t length, uint32_t part, uint32_t payloadOffset,
                                            uint32_t areaEnd) {
  if (length < kInstallHeaderSize + kFileRecordSize) return AnnouncementFault::kTooShort;
  if (payloadOffset > areaEnd || part > areaEnd - payloadOffset) return AnnouncementFault::kPastArea;
  return AnnouncementFault::kNone;
}

// The same for a payload held whole: L within the area.
inline AnnouncementFault CheckAnnouncedLength(uint32_t length, uint32_t payloadOffset, uint32_t areaEnd) {
  return CheckAnnouncedPart(length, length, payloadOffset, areaEnd);
}

#endif
