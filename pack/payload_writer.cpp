/*
 * Encodes in memory by running a PayloadStream over a MemorySink, with each file's bytes written
 * straight to the sink between BeginFile and EndFile.
 */
#include "pack/payload_writer.h"

#include "pack/byte_sink.h"
#include "pack/lzw_encoder.h"
#include "pack/payload_stream.h"

namespace pack {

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
    sink.Write(data.data(), data.size());
    // The record gets the size and CRC-32 of the contents, not of the blocks: 5,000 bytes that are
    // packed still record 5,000.
    stream.EndFile(ContentSize(file), file.compress, ContentCrc(file), file.time, file.date);
  }
  stream.Finish(payload.requiredKb, layout);
  return std::move(sink.bytes);
}

Bytes EncodePayload(const Payload& payload) { return EncodePayload(payload, nullptr); }

}  // namespace pack
