// Finding the install payload in the installer file and extracting its files.
#include "payload/payload.h"

#include "payload/file_copy.h"
#include "format/payload_rules.h"
#include "platform/dos_services.h"

LookupResult OpenPayload(const char* path, PayloadReader* reader, InstallHeader* header) {
  if (!OpenReader(reader, path)) return LookupResult::kNone;
  // The fixed MZ header places the payload; it may lie anywhere ahead.
  if (ReaderFill(reader, kMzHeaderSize) < kMzHeaderSize) return LookupResult::kNone;
  MzLayout mz = ReadMzLayout(ReaderData(reader));
  if (CheckPayloadPlace(mz, mz.headerBytes) != PayloadFault::kNone) return LookupResult::kNone;
  ReaderSkipTo(reader, static_cast<int32_t>(mz.payloadOffset));
  if (ReaderFill(reader, kInstallHeaderSize) < kInstallHeaderSize) return LookupResult::kNone;
  if (!HasPayloadMagic(ReaderData(reader))) return LookupResult::kNone;
  ReadInstallHeader(ReaderData(reader), header);
  StartPayloadCheck(&reader->check, ReaderData(reader));
  // Only an announcement needs the installer file's size, and only with one can
  // the payload be a volume set.
  if (!PayloadAnnounced(reader)) {
    ReaderTake(reader, kInstallHeaderSize);
    return LookupResult::kFound;
  }
  uint32_t firstBytes = 0;
  SetResult set = ReaderFollowVolumeSet(reader, mz.payloadOffset, &firstBytes);
  ReaderTake(reader, kInstallHeaderSize);
  int32_t size = FileSize(reader->stream.file);
  return set != SetResult::kMalformed && AnnouncementFits(&reader->check, mz.payloadOffset, mz.headerBytes, size, firstBytes)
             ? LookupResult::kFound
             : LookupResult::kDamaged;
}

RecordResult ReadFileRecord(PayloadReader* reader, FileRecord* record) {
  if (ReaderFill(reader, kFileRecordSize) < kFileRecordSize) return RecordResult::kShort;
  ReadFileRecordFields(ReaderData(reader), record);
  RecordKind kind = ClassifyRecord(*record);
  bool end = kind == RecordKind::kTerminator;
  // The terminator is judged before it is summed: its CRC covers what came
  // before it.
  bool matches = !end || TerminatorMatches(&reader->check, ReaderData(reader));
  ReaderTake(reader, kFileRecordSize);
  if (kind == RecordKind::kFolder) return RecordResult::kFolder;
  if (!end) return RecordResult::kFile;
  return matches ? RecordResult::kEnd : RecordResult::kDamagedEnd;
}

ExtractResult ReadFolderData(PayloadReader* reader, const FileRecord* record, char* path, int16_t* length) {
  *length = 0;
  // As for a file, a negative size is damage with no count of bytes to take.
  if (record->size < 0) return ExtractResult::kFailed;
  bool sized = CheckFolderSize(record->size) == RecordFault::kNone;
  uint16_t wanted = record->size > kFolderPathMax ? uint16_t{kFolderPathMax} : static_cast<uint16_t>(record->size);
  uint16_t have = ReaderFill(reader, wanted);
  if (reader->stream.failed) return ExtractResult::kLost;
  if (have > wanted) have = wanted;
  const uint8_t* data = ReaderData(reader);
  for (uint16_t i = 0; i < have; ++i) path[i] = static_cast<char>(data[i]);
  ReaderTake(reader, have);
  *length = static_cast<int16_t>(have);
  if (have < wanted || record->size == 0) return ExtractResult::kFailed;
  if (sized) return ExtractResult::kOk;
  return CopyStored(reader, -1, record->size - wanted) == CopyResult::kLost ? ExtractResult::kLost : ExtractResult::kFailed;
}

ExtractResult SkipFile(PayloadReader* reader, const FileRecord* record) {
  CopyResult copied = IsStoredKind(record->kind) ? CopyStored(reader, -1, record->size)
                                                    : CopyCompressed(reader, -1, record->size);
  return copied == CopyResult::kLost ? ExtractResult::kLost : ExtractResult::kFailed;
}

ExtractResult ExtractFile(PayloadReader* reader, const FileRecord* record) {
  // No file is created for a damaged record (a name that would leave the
  // current directory, a negative size); its data is consumed all the same.
  bool sound = CheckFileRecord(*record) == RecordFault::kNone;
  int16_t out = sound ? CreateFile(record->name, kAttributeArchive) : -1;
  CopyResult copied = IsStoredKind(record->kind) ? CopyStored(reader, out, record->size)
                                                    : CopyCompressed(reader, out, record->size);
  if (out < 0) return copied == CopyResult::kLost ? ExtractResult::kLost : ExtractResult::kFailed;
  int16_t dated = SetFileTime(out, record->time, record->date);
  int16_t closed = Close(out);
  ExtractResult outcome = copied == CopyResult::kLost                                ? ExtractResult::kLost
                    : copied == CopyResult::kComplete && dated == 0 && closed == 0 ? ExtractResult::kOk
                                                                           : ExtractResult::kFailed;
  // A file that is not whole was never installed: none is left cut.
  if (outcome != ExtractResult::kOk) DeleteFile(record->name);
  return outcome;
}
