#include "pack/payload_writer.h"

#include "pack/lzw_encoder.h"
#include "payload/checksum_format.h"
#include "payload/crc32.h"
#include "payload/payload.h"

namespace pack {
namespace {

void Put16(Bytes* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void Set32(Bytes* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool PathEndsEarly(const Bytes& dir80) {
  for (size_t i = 0; i < kAnnouncedPathLimit; ++i)
    if (dir80[i] == 0) return true;
  return false;
}

// Writes the announcement, the terminator's fields and the file table into
// out, which holds the payload up to and including the terminator.
void AddChecksums(const Payload& payload, Bytes* out, Layout* layout) {
  size_t length = layout->terminatorOffset + kFileRecordSize;
  for (size_t i = 0; i < 4; ++i) (*out)[kAnnouncementAt + i] = kAnnouncementTag[i];
  Set32(out, kAnnouncementAt + 4, static_cast<uint32_t>(length));
  layout->announced = true;
  if (!payload.terminator) return;
  Bytes table;
  for (const PayloadFile& file : payload.files) Put32(&table, Crc32Of(file.data.data(), file.data.size()));
  size_t t = layout->terminatorOffset;
  Set32(out, t + kTerminatorPayloadCrcAt, Crc32Of(out->data(), t));
  Set32(out, t + kTerminatorTableCrcAt, Crc32Of(table.data(), table.size()));
  (*out)[t + kTerminatorFileCountAt] = static_cast<uint8_t>(payload.files.size());
  (*out)[t + kTerminatorFileCountAt + 1] = static_cast<uint8_t>(payload.files.size() >> 8);
  layout->tableOffset = out->size();
  out->insert(out->end(), table.begin(), table.end());
}

}  // namespace

uint32_t Crc32Of(const uint8_t* data, size_t size) {
  MakeCrc32Table();
  uint32_t crc = 0;
  for (size_t at = 0; at < size; at += 0x8000)
    crc = Crc32(crc, data + at, static_cast<uint16_t>(size - at < 0x8000 ? size - at : 0x8000));
  return crc;
}

Bytes NameField(const std::string& name) {
  Bytes field(13, 0);
  for (size_t i = 0; i < name.size() && i < field.size(); ++i) field[i] = static_cast<uint8_t>(name[i]);
  return field;
}

Bytes EncodeRecord(int32_t size, const Bytes& name13, uint8_t flag, uint16_t time, uint16_t date) {
  Bytes out;
  Put32(&out, static_cast<uint32_t>(size));
  for (size_t i = 0; i < 13; ++i) out.push_back(i < name13.size() ? name13[i] : 0);
  out.push_back(flag);
  Put16(&out, time);
  Put16(&out, date);
  return out;
}

Bytes FileData(const PayloadFile& file) {
  if (file.rawData) return *file.rawData;
  return file.compress ? LzwEncodeFile(file.data) : file.data;
}

Bytes EncodePayload(const Payload& payload, Layout* layout) {
  Layout local;
  if (!layout) layout = &local;
  Bytes out;
  Put16(&out, payload.magic1);
  Put16(&out, payload.magic2);
  Put32(&out, static_cast<uint32_t>(payload.requiredKb));
  Bytes dir(80, 0);
  if (payload.rawDefaultDir) {
    dir = *payload.rawDefaultDir;
    dir.resize(80, 0);
  } else {
    for (size_t i = 0; i < payload.defaultDir.size() && i < 79; ++i)
      dir[i] = static_cast<uint8_t>(payload.defaultDir[i]);
  }
  out.insert(out.end(), dir.begin(), dir.end());
  for (const PayloadFile& file : payload.files) {
    Bytes name = file.rawName ? *file.rawName : NameField(file.name);
    int32_t size = file.haveSize ? file.size : static_cast<int32_t>(file.data.size());
    uint8_t flag = file.haveFlag ? file.flag : (file.compress ? 1 : 0);
    layout->recordOffsets.push_back(out.size());
    Bytes record = EncodeRecord(size, name, flag, file.time, file.date);
    out.insert(out.end(), record.begin(), record.end());
    layout->dataOffsets.push_back(out.size());
    Bytes data = FileData(file);
    out.insert(out.end(), data.begin(), data.end());
  }
  layout->terminatorOffset = out.size();
  if (payload.terminator) out.resize(out.size() + kFileRecordSize, 0);
  if (payload.checksums && PathEndsEarly(dir)) AddChecksums(payload, &out, layout);
  return out;
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
