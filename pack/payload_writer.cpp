#include "pack/payload_writer.h"

#include "pack/lzw_encoder.h"
#include <zlib.h>

#include "format/payload_format.h"

namespace pack {
namespace {

// Writes the announcement, the terminator's fields and the file table into
// out, which holds the payload up to and including the terminator.
void AddChecksums(const Payload& payload, Bytes* out, Layout* layout) {
  size_t t = layout->terminatorOffset;
  PutAnnouncement(out->data(), static_cast<uint32_t>(t + kFileRecordSize));
  layout->announced = true;
  if (!payload.terminator) return;
  Bytes table;
  for (const PayloadFile& file : payload.files) {
    if (file.folder) continue;
    table.resize(table.size() + kFileTableEntrySize);
    PutLe32(&table[table.size() - kFileTableEntrySize], ContentCrc(file));
  }
  PutLe32(&(*out)[t + kTerminatorPayloadCrc], Crc32Of(out->data(), t));
  PutLe32(&(*out)[t + kTerminatorTableCrc], Crc32Of(table.data(), table.size()));
  PutLe16(&(*out)[t + kTerminatorFileCount], static_cast<uint16_t>(table.size() / kFileTableEntrySize));
  layout->tableOffset = out->size();
  out->insert(out->end(), table.begin(), table.end());
}

}  // namespace

// zlib's CRC-32 is the installer's (format/crc32.h), several times as
// fast as its table on a host.
uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}

uint32_t Crc32Of(const uint8_t* data, size_t size) { return Crc32Of(0, data, size); }

int64_t ContentSize(const PayloadFile& file) {
  return file.size >= 0 ? file.size : static_cast<int64_t>(file.data.size());
}

uint32_t ContentCrc(const PayloadFile& file) {
  return file.size >= 0 ? file.crc : Crc32Of(file.data.data(), file.data.size());
}

Bytes NameField(const std::string& name) {
  Bytes field(kNameSize, 0);
  for (size_t i = 0; i < name.size() && i < field.size(); ++i) field[i] = static_cast<uint8_t>(name[i]);
  return field;
}

Bytes EncodeRecord(int32_t size, const Bytes& name13, uint8_t flag, uint16_t time, uint16_t date) {
  FileRecord record = {size, {}, flag, time, date};
  for (size_t i = 0; i < kNameSize && i < name13.size(); ++i) record.name[i] = static_cast<char>(name13[i]);
  Bytes out(kFileRecordSize, 0);
  PutFileRecord(out.data(), record);
  return out;
}

Bytes FileData(const PayloadFile& file) {
  if (!file.compress) return file.data;
  return file.packed.empty() ? LzwEncodeFile(file.data, file.effort) : file.packed;
}

Bytes EncodePayload(const Payload& payload, Layout* layout) {
  Layout local;
  if (!layout) layout = &local;
  InstallHeader header = {payload.magic1, payload.magic2, payload.requiredKb, {}};
  for (size_t i = 0; i < payload.defaultDir.size() && i < kDefaultDirSize - 1; ++i)
    header.defaultDir[i] = payload.defaultDir[i];
  Bytes out(kInstallHeaderSize, 0);
  PutInstallHeader(out.data(), header);
  for (const PayloadFile& file : payload.files) {
    uint8_t kind = file.folder ? uint8_t{kKindFolder} : file.compress ? uint8_t{kKindLzw} : uint8_t{kKindStored};
    layout->recordOffsets.push_back(out.size());
    Bytes record = EncodeRecord(static_cast<int32_t>(ContentSize(file)), NameField(file.folder ? "" : file.name),
                                kind, file.time, file.date);
    out.insert(out.end(), record.begin(), record.end());
    layout->dataOffsets.push_back(out.size());
    Bytes data = FileData(file);
    out.insert(out.end(), data.begin(), data.end());
  }
  layout->terminatorOffset = out.size();
  if (payload.terminator) out.resize(out.size() + kFileRecordSize, 0);
  if (payload.checksums && PathLeavesAnnouncement(out.data())) AddChecksums(payload, &out, layout);
  return out;
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
