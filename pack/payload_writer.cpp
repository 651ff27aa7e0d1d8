/*
 * Turns a Payload held in memory into its bytes by driving a PayloadStream over a MemorySink. The
 * helpers settle what each file contributes: its name field, its data as stored or as LZW blocks,
 * and the size and CRC of its contents, which are taken from the file's own fields when data does
 * not hold them.
 */
#include "pack/payload_writer.h"

#include "pack/lzw_encoder.h"
#include <zlib.h>

#include "format/payload_format.h"
#include "pack/byte_sink.h"
#include "pack/payload_stream.h"

namespace pack {

// zlib's CRC-32 is the installer's (format/crc32.h), several times as
// fast as its table on a host.
uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}

// Starts from 0, zlib's initial value, so no bytes at all give 0.
uint32_t Crc32Of(const uint8_t* data, size_t size) { return Crc32Of(0, data, size); }

int64_t ContentSize(const PayloadFile& file) {
  return file.size >= 0 ? file.size : static_cast<int64_t>(file.data.size());
}

// Tests size and not crc, because 0 is a possible CRC.
uint32_t ContentCrc(const PayloadFile& file) {
  return file.size >= 0 ? file.crc : Crc32Of(file.data.data(), file.data.size());
}

// A name of 13 characters fills the field and leaves no NUL; "README.TXT" leaves three.
Bytes NameField(const std::string& name) {
  Bytes field(kNameSize, 0);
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

// A file described by size and crc has no data to encode, so with compress it must bring its
// blocks in packed.
Bytes FileData(const PayloadFile& file) {
  if (!file.compress) return file.data;
  return file.packed.empty() ? LzwEncodeFile(file.data, file.effort) : file.packed;
}

Bytes EncodePayload(const Payload& payload, Layout* layout) {
  MemorySink sink;
  PayloadStream stream(&sink, payload);
  stream.Begin();
  for (const PayloadFile& file : payload.files) {
    if (file.folder) {
      stream.AddFolder(file.data.data(), file.data.size(), file.time, file.date);
      continue;
    }
    stream.BeginFile(file.name);
    Bytes data = FileData(file);
    // Goes to the sink the stream also writes to, and must stand between BeginFile and EndFile to
    // follow its record.
    sink.Write(data.data(), data.size());
    stream.EndFile(ContentSize(file), file.compress, ContentCrc(file), file.time, file.date);
  }
  stream.Finish(payload.requiredKb, layout);
  // Moved explicitly, because returning a member of a local object would otherwise copy the whole
  // payload.
  return std::move(sink.bytes);
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
