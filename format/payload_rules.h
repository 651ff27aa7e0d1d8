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
  kNameNotPlain,    // not a plain file name (IsPlainFileName)
  kNegativeSize,
  kFolderSize,      // a folder record's size is not 1 to 64
  kFolderPath,      // a folder path that breaks the rules (IsValidFolderPath)
};

// True when name is a plain file name for the current directory: a NUL
// within its 13 bytes, not empty, not "." or "..", no '\', '/' or ':', and
// not a DOS device's name (CON, NUL.TXT, com1: IsDosDeviceName), whose data
// DOS would send to the device.
inline bool IsPlainFileName(const char* name) {
  int16_t length = 0, base = -1;
  while (length < kNameSize && name[length] != '\0') {
    char c = name[length];
    if (c == '\\' || c == '/' || c == ':') return false;
    if (c == '.' && base < 0) base = length;
    ++length;
  }
  if (length == 0 || length == kNameSize) return false;
  bool dots = name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
  // DOS takes a device's name with any extension for the device.
  return !dots && !IsDosDeviceName(name, static_cast<uint16_t>(base < 0 ? length : base));
}

// The checks of a file record (not the terminator), before its data is read.
inline RecordFault CheckFileRecord(const FileRecord& record) {
  if (!IsPlainFileName(record.name)) {
    for (int16_t i = 0; i < kNameSize; ++i)
      if (record.name[i] == '\0') return RecordFault::kNameNotPlain;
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
};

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
