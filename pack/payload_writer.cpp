#include "pack/payload_writer.h"

#include "pack/lzw_encoder.h"
#include "payload/payload_format.h"

namespace pack {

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
  if (file.rawData) return *file.rawData;
  return file.compress ? LzwEncodeFile(file.data) : file.data;
}

Bytes EncodePayload(const Payload& payload, Layout* layout) {
  InstallHeader header = {payload.magic1, payload.magic2, payload.requiredKb, {}};
  if (payload.rawDefaultDir) {
    for (size_t i = 0; i < kDefaultDirSize && i < payload.rawDefaultDir->size(); ++i)
      header.defaultDir[i] = static_cast<char>((*payload.rawDefaultDir)[i]);
  } else {
    for (size_t i = 0; i < payload.defaultDir.size() && i < kDefaultDirSize - 1; ++i)
      header.defaultDir[i] = payload.defaultDir[i];
  }
  Bytes out(kInstallHeaderSize, 0);
  PutInstallHeader(out.data(), header);
  for (const PayloadFile& file : payload.files) {
    Bytes name = file.rawName ? *file.rawName : NameField(file.name);
    int32_t size = file.haveSize ? file.size : static_cast<int32_t>(file.data.size());
    uint8_t flag = file.haveFlag ? file.flag : (file.compress ? uint8_t{kKindLzw} : uint8_t{kKindStored});
    if (layout) layout->recordOffsets.push_back(out.size());
    Bytes record = EncodeRecord(size, name, flag, file.time, file.date);
    out.insert(out.end(), record.begin(), record.end());
    if (layout) layout->dataOffsets.push_back(out.size());
    Bytes data = FileData(file);
    out.insert(out.end(), data.begin(), data.end());
  }
  if (layout) layout->terminatorOffset = out.size();
  if (payload.terminator) out.resize(out.size() + kFileRecordSize, 0);
  return out;
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
