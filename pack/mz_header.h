// MZ executables: reading the header fields that matter and widening the
// header so that it carries an install payload between the relocation
// table and the load image.
#ifndef VEXA_PACK_MZ_HEADER_H
#define VEXA_PACK_MZ_HEADER_H

#include <cstdint>
#include <string>
#include <vector>

#include "format/mz_layout.h"

// DOSBox keeps only the low 11 bits of the page count: a program of more
// than 2,047 pages (1,048,064 bytes) does not load there as it does in DOS,
// so no installer file that the tools write passes it.
const uint16_t kDosBoxMaxPages = 2047;
const uint32_t kDosBoxMaxFileBytes = uint32_t{kDosBoxMaxPages} * kMzPageSize;  // 1,048,064

namespace pack {

// Reads and checks the MZ header of exe. False with a reason in error when
// it is not an MZ program or its fields point outside the file.
bool ReadMzHeader(const std::vector<uint8_t>& exe, MzLayout* info, std::string* error);

// The stub with payload placed at P: the bytes before P (fixed header, the
// rest of the header, the relocation table) kept, the header grown to whole
// paragraphs past the payload, the load image and anything behind it
// unchanged, the page counts updated. False with a reason in error when the
// header would pass kMaxHeaderEnd (saying by how many bytes).
bool WidenMzHeader(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& payload,
                   std::vector<uint8_t>* out, std::string* error);

}  // namespace pack

#endif
