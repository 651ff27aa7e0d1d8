// An install payload as the packer holds it before it is encoded: its
// header's settings and its files and folder records in order, and where
// each part of an encoded payload lies. The encoding is payload_writer.h's
// (in memory) and payload_stream.h's (into a sink).
#ifndef VEXA_PACK_PAYLOAD_MODEL_H
#define VEXA_PACK_PAYLOAD_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/payload_format.h"
#include "pack/lzw_encoder.h"

namespace pack {

using Bytes = std::vector<uint8_t>;

struct PayloadFile {
  std::string name;       // written NUL-padded into the 13-byte field
  Bytes data;             // the file's contents; a folder record's path
  bool compress = false;  // LZW blocks instead of the bytes as they are
  uint16_t time = 0, date = 0;
  LzwEffort effort = LzwEffort::kTight;  // of the LZW encoder, when compress
  // The LZW blocks of data when they are made already (compress set);
  // empty: the writer makes them.
  Bytes packed;
  // A file read in pieces keeps only its blocks (packed): data stays empty
  // and these stand for it. -1: data is the file.
  int64_t size = -1;
  uint32_t crc = 0;
  // A folder record: data holds its path ("SOUND\SB16", or "\" for the
  // destination), the name field stays NUL, time and date 0; it has no
  // entry in the checksums' file table.
  bool folder = false;
};

struct Payload {
  uint16_t magic1 = kMagic1, magic2 = kMagic2;
  int32_t requiredKb = 0;
  std::string defaultDir = "C:\\VEXA";  // cut to the 80-byte field
  std::vector<PayloadFile> files;
  bool terminator = true;
  // The checksum extension: the announcement in defaultDir's last 8 bytes
  // (written only when the path ends before byte 72), the CRC fields of the
  // terminator and the file table behind it.
  bool checksums = false;
};

// The size and the CRC-32 of a file's contents.
int64_t ContentSize(const PayloadFile& file);
uint32_t ContentCrc(const PayloadFile& file);

// Offsets within an encoded payload, for tests and reports.
struct Layout {
  std::vector<size_t> recordOffsets;  // each file's record
  std::vector<size_t> dataOffsets;    // each file's data
  size_t terminatorOffset = 0;
  bool announced = false;             // the header announces checksums
  size_t tableOffset = 0;             // the file table, when announced
};

}  // namespace pack

#endif
