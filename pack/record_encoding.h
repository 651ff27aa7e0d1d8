// The bytes of one record as the payload's encoders write it: the 22-byte
// record of a file or folder and its 13-byte name field.
#ifndef VEXA_PACK_RECORD_ENCODING_H
#define VEXA_PACK_RECORD_ENCODING_H

#include <cstdint>
#include <string>

#include "pack/payload_model.h"

namespace pack {

// The 22-byte record of a file.
Bytes EncodeRecord(int32_t size, const Bytes& name13, uint8_t kind, uint16_t time, uint16_t date);
// The 13-byte name field of name (NUL-padded, cut at 13).
Bytes NameField(const std::string& name);

}  // namespace pack

#endif
