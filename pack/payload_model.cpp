/*
 * A size of 0 or more makes the recorded size and CRC-32 stand, whatever data holds.
 */
#include "pack/payload_model.h"

#include "pack/crc32_of.h"

namespace pack {

int64_t ContentSize(const PayloadFile& file) {
  return file.size >= 0 ? file.size : static_cast<int64_t>(file.data.size());
}

uint32_t ContentCrc(const PayloadFile& file) {
  return file.size >= 0 ? file.crc : Crc32Of(file.data.data(), file.data.size());
}

}  // namespace pack
