#include "payload/crc32.h"

namespace {

uint32_t table[256];
bool tableMade = false;

}  // namespace

void MakeCrc32Table() {
  if (tableMade) return;
  for (uint16_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int16_t k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  tableMade = true;
}

uint32_t Crc32(uint32_t crc, const uint8_t* data, uint16_t count) {
  uint32_t c = ~crc;
  for (uint16_t i = 0; i < count; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}
