/*
 * Lays out names and records in zeroed buffers, so a short name ends up NUL-padded.
 */
#include "pack/record_encoding.h"

#include "format/payload_format.h"

namespace pack {

Bytes NameField(const std::string& name) {
  Bytes field(kNameSize, 0);
  // A name of 13 bytes fills the field and leaves no NUL behind it.
  for (size_t i = 0; i < name.size() && i < field.size(); ++i) field[i] = static_cast<uint8_t>(name[i]);
  return field;
}

Bytes EncodeRecord(int32_t size, const Bytes& name13, uint8_t kind, uint16_t time, uint16_t date) {
  FileRecord record = {size, {}, kind, time, date};
  for (size_t i = 0; i < kNameSize && i < name13.size(); ++i) record.name[i] = static_cast<char>(name13[i]);
  Bytes out(kFileRecordSize, 0);
  PutFileRecord(out.data(), record);
  return out;
}

}  // namespace pack
