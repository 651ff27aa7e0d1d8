// Encoding install payloads in memory: the header, the records and the
// file data, as the installer reads them. (Tests build damaged payloads by
// patching the bytes at the layout's offsets.)
#ifndef VEXA_PACK_PAYLOAD_WRITER_H
#define VEXA_PACK_PAYLOAD_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

#include "pack/payload_model.h"

namespace pack {

// The bytes of a file as they follow its record: the data stored, or its
// LZW blocks.
Bytes FileData(const PayloadFile& file);
// The whole payload: header, records with data, terminator, and with
// checksums the file table; *layout (when given) says where each part
// lies.
Bytes EncodePayload(const Payload& payload);
Bytes EncodePayload(const Payload& payload, Layout* layout);

}  // namespace pack

#endif
