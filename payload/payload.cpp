// Finding the install payload in the own file and extracting its files.
#include "payload/payload.h"

#include "payload/lzw_decoder.h"
#include "payload/payload_check.h"
#include "platform/dos_services.h"

namespace {

PayloadCheck check;

}  // namespace

int16_t OpenPayload(const char* path, int16_t* ownFile, InstallHeader* header) {
  check.announced = false;
  *ownFile = OpenRead(path);
  if (*ownFile < 0) return kLookupNone;
  uint8_t bytes[kInstallHeaderSize];
  if (Read(*ownFile, bytes, kMzHeaderSize) != kMzHeaderSize) return kLookupNone;
  MzLayout mz = ReadMzLayout(bytes);
  int32_t p = static_cast<int32_t>(mz.payloadOffset);
  if (Seek(*ownFile, p, kSeekStart) != p) return kLookupNone;
  if (Read(*ownFile, bytes, kInstallHeaderSize) != kInstallHeaderSize) return kLookupNone;
  ReadInstallHeader(bytes, header);
  if (header->magic2 != kMagic2 || header->magic1 != kMagic1) return kLookupNone;
  StartPayloadCheck(&check, bytes);
  return AnnouncementFits(&check, mz.payloadOffset, mz.headerBytes, FileSize(*ownFile)) ? kLookupFound
                                                                                        : kLookupDamaged;
}

bool PayloadAnnounced() { return check.announced; }

void SumPayload(const uint8_t* data, uint16_t count) { SumPayloadBytes(&check, data, count); }

int16_t ReadFileRecord(int16_t ownFile, FileRecord* record) {
  uint8_t bytes[kFileRecordSize];
  if (Read(ownFile, bytes, kFileRecordSize) != kFileRecordSize) return kRecordShort;
  ReadFileRecordFields(bytes, record);
  if (record->size == 0) return TerminatorMatches(&check, bytes) ? kRecordEnd : kRecordDamagedEnd;
  SumPayloadBytes(&check, bytes, kFileRecordSize);
  return kRecordFile;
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
  int16_t copied = IsStoredKind(record->compressed) ? CopyStored(ownFile, out, record->size)
                                           : CopyCompressed(ownFile, out, record->size);
  if (out < 0) return copied == kCopyLost ? kExtractLost : kExtractFailed;
  // 3. Date it; 4. close it.
  int16_t dated = SetFileTime(out, record->time, record->date);
  int16_t closed = Close(out);
  if (copied == kCopyLost) return kExtractLost;
  return copied == kCopyComplete && dated == 0 && closed == 0 ? kExtractOk : kExtractFailed;
}
