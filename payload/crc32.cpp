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
  // Run to an end pointer: the 16-bit build's loop then keeps nothing in
  // memory that it would reload for every byte.
  for (const uint8_t* end = data + count; data != end; ++data) c = table[static_cast<uint8_t>(c ^ *data)] ^ (c >> 8);
  return ~c;
}
