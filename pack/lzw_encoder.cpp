// The LZW encoder: greedy longest match over a hashed dictionary, codes
// packed least significant bit first with the decoder's width schedule.
#include "pack/lzw_encoder.h"

#include <algorithm>
#include <cstring>

namespace pack {
namespace {

enum : uint32_t {
  kChunk = 16384,
  kFirstFree = 256,
  kCodesPerCycle = 3840,
  kSlots = 8192,       // at least twice the entries of one cycle
};

// Bits of the codes, least significant bit first.
struct BitWriter {
  std::vector<uint8_t>* out;
  uint64_t pending = 0;
  unsigned count = 0;
  void Put(uint32_t code, unsigned width) {
    pending |= static_cast<uint64_t>(code) << count;
    count += width;
    while (count >= 8) {
      out->push_back(static_cast<uint8_t>(pending));
      pending >>= 8;
      count -= 8;
    }
  }
  void Flush() {
    if (count > 0) out->push_back(static_cast<uint8_t>(pending));
    pending = 0;
    count = 0;
  }
};

// Width of the n-th code (from 1) of a dictionary cycle, as the decoder
// grows it one code early.
unsigned WidthOf(uint32_t n) { return n <= 256 ? 9 : n <= 768 ? 10 : n <= 1792 ? 11 : 12; }

// The strings of one cycle: child (code, byte) -> code, open addressing.
// A slot is live when its stamp equals the current cycle's.
struct Table {
  uint32_t key[kSlots];
  uint16_t code[kSlots];
  uint32_t stamp[kSlots];
  uint32_t cycle = 0;

  Table() { std::memset(stamp, 0, sizeof stamp); }
  void NewCycle() { ++cycle; }
  static uint32_t Slot(uint32_t k) { return (k * 2654435761u) >> (32 - 13); }
  // The child's code, or 0 when it is not in the table (codes of strings of
  // two bytes or more are at least 256).
  uint16_t Find(uint32_t k) const {
    for (uint32_t s = Slot(k);; s = (s + 1) & (kSlots - 1)) {
      if (stamp[s] != cycle) return 0;
      if (key[s] == k) return code[s];
    }
  }
  void Add(uint32_t k, uint16_t c) {
    uint32_t s = Slot(k);
    while (stamp[s] == cycle) s = (s + 1) & (kSlots - 1);
    stamp[s] = cycle;
    key[s] = k;
    code[s] = c;
  }
};

uint32_t Key(uint32_t code, uint8_t byte) { return code << 8 | byte; }

}  // namespace

std::vector<uint8_t> LzwEncodeBlock(const uint8_t* data, size_t size) {
  // Large enough to keep off the stack; one per thread.
  static thread_local Table table;
  std::vector<uint8_t> out;
  if (size == 0) return out;
  if (size > kChunk) size = kChunk;
  out.reserve(size + size / 2 + 2);
  BitWriter bits{&out};
  table.NewCycle();
  uint32_t n = 0;  // codes of this cycle so far
  size_t at = 0;
  while (at < size) {
    // The longest string at this place that the dictionary holds.
    uint32_t code = data[at++];
    while (at < size) {
      uint16_t child = table.Find(Key(code, data[at]));
      if (child == 0) break;
      code = child;
      ++at;
    }
    ++n;
    bits.Put(code, WidthOf(n));
    if (n == kCodesPerCycle) {
      // The decoder starts afresh here; the next code is a first code.
      table.NewCycle();
      n = 0;
    } else if (at < size) {
      // The entry the decoder adds when it reads the next code.
      table.Add(Key(code, data[at]), static_cast<uint16_t>(kFirstFree + n - 1));
    }
  }
  bits.Flush();
  return out;
}

std::vector<uint8_t> LzwEncodeFile(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += kChunk) {
    size_t n = std::min<size_t>(data.size() - at, kChunk);
    std::vector<uint8_t> block = LzwEncodeBlock(data.data() + at, n);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace pack
