#include "format/crc32.h"

#include "format/little_endian.h"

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
  // Four bytes a round, xored into the register at once: each of the four
  // steps then takes its index from the register's low byte, which holds
  // the same value as the register's low byte xor the next data byte in a
  // byte-at-a-time loop. About half the instructions per byte in the 16-bit
  // build.
  for (; count >= 4; count = static_cast<uint16_t>(count - 4), data += 4) {
    c ^= Le32(data);
    c = table[c & 0xFF] ^ (c >> 8);
    c = table[c & 0xFF] ^ (c >> 8);
    c = table[c & 0xFF] ^ (c >> 8);
    c = table[c & 0xFF] ^ (c >> 8);
  }
  for (; count > 0; --count, ++data) c = table[(c ^ *data) & 0xFF] ^ (c >> 8);
  return ~c;
}
