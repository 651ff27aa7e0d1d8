// Finding the install payload in the own file and extracting its files.
#include "payload/payload.h"

#include "payload/little_endian.h"
#include "payload/lzw_decoder.h"
#include "platform/dos_services.h"

namespace {

// The fixed part of the own MZ header and the record last read.
uint8_t mzHeader[kMzHeaderSize];
uint8_t recordBytes[kFileRecordSize];

void DecodeHeader(const uint8_t* p, InstallHeader* header) {
  header->magic1 = Le16(p);
  header->magic2 = Le16(p + 2);
  header->requiredKb = static_cast<int32_t>(Le32(p + 4));
  for (int16_t i = 0; i < kDefaultDirSize; ++i) header->defaultDir[i] = static_cast<char>(p[8 + i]);
  header->defaultDir[kDefaultDirSize - 1] = '\0';
}

}  // namespace

int16_t OpenPayload(const char* path, int16_t* ownFile, InstallHeader* header) {
  // 1. The own file, read-only.
  *ownFile = OpenRead(path);
  if (*ownFile < 0) return 0;
  // 2. The fixed MZ header; 3. P = relocation table offset + 4 x count.
  if (Read(*ownFile, mzHeader, kMzHeaderSize) != kMzHeaderSize) return 0;
  int32_t p = static_cast<int32_t>(Le16(mzHeader + 24)) + 4 * static_cast<int32_t>(Le16(mzHeader + 6));
  if (Seek(*ownFile, p, kSeekStart) != p) return 0;
  // 4. The InstallHeader; 5. magic2 first, then magic1.
  uint8_t bytes[kInstallHeaderSize];
  if (Read(*ownFile, bytes, kInstallHeaderSize) != kInstallHeaderSize) return 0;
  DecodeHeader(bytes, header);
  return header->magic2 == kMagic2 && header->magic1 == kMagic1 ? 1 : 0;
}

int16_t ReadFileRecord(int16_t ownFile, FileRecord* record) {
  if (Read(ownFile, recordBytes, kFileRecordSize) != kFileRecordSize) return kRecordShort;
  const uint8_t* p = recordBytes;
  record->size = static_cast<int32_t>(Le32(p));
  for (int16_t i = 0; i < kNameSize; ++i) record->name[i] = static_cast<char>(p[4 + i]);
  record->compressed = p[17];
  record->time = Le16(p + 18);
  record->date = Le16(p + 20);
  return record->size == 0 ? kRecordEnd : kRecordFile;
}

bool IsPlainFileName(const char* name) {
  int16_t length = 0;
  while (length < kNameSize && name[length] != '\0') {
    char c = name[length];
    if (c == '\\' || c == '/' || c == ':') return false;
    ++length;
  }
  if (length == 0 || length == kNameSize) return false;
  bool dots = name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.'));
  return !dots;
}

int16_t ExtractFile(int16_t ownFile, const FileRecord* record) {
  // 1. Create the file, unless its name would leave the current directory.
  bool plain = IsPlainFileName(record->name);
  int16_t out = plain ? CreateFile(record->name, kAttributeArchive) : -1;
  // 2. Fill it; the data is consumed even when there is no file to fill.
  int16_t copied = record->compressed == 0 ? CopyStored(ownFile, out, record->size)
                                           : CopyCompressed(ownFile, out, record->size);
  if (out < 0) return copied == kCopyLost ? kExtractLost : kExtractFailed;
  // 3. Date it; 4. close it.
  int16_t dated = SetFileTime(out, record->time, record->date);
  int16_t closed = Close(out);
  if (copied == kCopyLost) return kExtractLost;
  return copied == kCopyComplete && dated == 0 && closed == 0 ? kExtractOk : kExtractFailed;
}
