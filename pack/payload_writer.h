// Writing install payloads: the header, the records and the file data, as
// the installer reads them. (Tests build damaged payloads by patching the
// bytes at the layout's offsets.)
#ifndef VEXA_PACK_PAYLOAD_WRITER_H
#define VEXA_PACK_PAYLOAD_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "format/payload_format.h"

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

// The 22-byte record of a file.
Bytes EncodeRecord(int32_t size, const Bytes& name13, uint8_t kind, uint16_t time, uint16_t date);
// The 13-byte name field of name (NUL-padded, cut at 13).
Bytes NameField(const std::string& name);
// The bytes of a file as they follow its record: the data stored, or its
// LZW blocks.
Bytes FileData(const PayloadFile& file);
// The CRC-32 of size bytes at data, of any length; with crc, of the bytes
// that gave crc followed by them.
uint32_t Crc32Of(const uint8_t* data, size_t size);
uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size);
// The size and the CRC-32 of a file's contents.
int64_t ContentSize(const PayloadFile& file);
uint32_t ContentCrc(const PayloadFile& file);

// The whole payload: header, records with data, terminator, and with
// checksums the file table.
Bytes EncodePayload(const Payload& payload);

// Offsets within an encoded payload, for tests and reports.
struct Layout {
  std::vector<size_t> recordOffsets;  // each file's record
  std::vector<size_t> dataOffsets;    // each file's data
  size_t terminatorOffset = 0;
  bool announced = false;             // the header announces checksums
  size_t tableOffset = 0;             // the file table, when announced
};
Bytes EncodePayload(const Payload& payload, Layout* layout);

}  // namespace pack

#endif
