// A payload written front to back into a sink, record by record, as the
// installer reads it: the header, each record with its data, the
// terminator and with checksums the file table. Only the file table's
// CRCs are held; the header's required space and announcement and the
// terminator's CRC-32 of the payload are filled in at the end, by reading
// the payload back from the sink.
#ifndef VEXA_PACK_PAYLOAD_STREAM_H
#define VEXA_PACK_PAYLOAD_STREAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "pack/byte_sink.h"
#include "pack/payload_model.h"

namespace pack {

class PayloadStream {
 public:
  // payload's magic, default directory, checksums and terminator settings
  // (its files are added one by one).
  PayloadStream(ByteSink* sink, const Payload& settings);

  // Each false when the sink fails.
  bool Begin();
  // A folder record of the n bytes at path (time and date are 0 but in
  // tests of damage).
  bool AddFolder(const uint8_t* path, size_t n, uint16_t time = 0, uint16_t date = 0);
  // A file's record; its data then goes straight into sink() until
  // EndFile, which fills the record's size, kind, time and date in.
  bool BeginFile(const std::string& name);
  bool EndFile(int64_t size, bool compress, uint32_t crc, uint16_t time, uint16_t date);
  // The terminator and the file table, requiredKb and the announcement in
  // the header; *layout (when given) says where each part lies.
  bool Finish(int32_t requiredKb, Layout* layout);

  ByteSink* sink() { return sink_; }
  // Where the file begun last has its data.
  uint64_t DataOffset() const { return layout_.dataOffsets.back(); }

 private:
  bool WriteRecord(int32_t size, const std::string& name, uint8_t kind, uint16_t time, uint16_t date);
  std::string name_;  // of the file begun last

  ByteSink* sink_;
  const Payload& settings_;
  Layout layout_;
  std::vector<uint32_t> crcs_;  // each file's, in record order
};

}  // namespace pack

#endif
