#include "pack/payload_writer.h"

#include "pack/lzw_encoder.h"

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

}  // namespace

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
  return file.compress ? LzwEncodeFile(file.data, file.effort) : file.data;
}

Bytes EncodePayload(const Payload& payload, Layout* layout) {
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
    if (layout) layout->recordOffsets.push_back(out.size());
    Bytes record = EncodeRecord(size, name, flag, file.time, file.date);
    out.insert(out.end(), record.begin(), record.end());
    if (layout) layout->dataOffsets.push_back(out.size());
    Bytes data = FileData(file);
    out.insert(out.end(), data.begin(), data.end());
  }
  if (layout) layout->terminatorOffset = out.size();
  if (payload.terminator) out.resize(out.size() + 22, 0);
  return out;
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
