// DecodeBlock on arbitrary blocks and counts, on memory. Input: two bytes of
// count (taken modulo 16,384, plus 1), then the block. What must hold: the
// block decodes to the same result, the same bytes and the same length
// whether it is handed over whole or in small pieces (as the reader's
// refills cut it); a decoded block lies within the input; nothing is
// written outside the count's bytes; the dictionary is freed.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "payload/lzw_decoder.h"
#include "platform/host/host_machine.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

enum { kGuard = 64 };

// Feeds the block in pieces of step bytes, keeping what the decoder left.
LzwResult DecodeInPieces(const uint8_t* in, size_t size, uint8_t* dest, uint16_t count, size_t step, size_t* used) {
  static std::vector<uint8_t> dictionary(kLzwDictionaryBytes);
  LzwStream s;
  LzwStart(&s, dest, count, dictionary.data());
  size_t given = 0, taken = 0;
  for (;;) {
    given = std::min(size, given + step);
    s.nextIn = in + taken;
    s.availIn = static_cast<uint16_t>(std::min<size_t>(given - taken, 0xFFFF));
    LzwResult result = DecodeBlock(&s);
    taken = static_cast<size_t>(s.nextIn - in);
    fuzz::Check(result != LzwResult::kMoreInput || s.availIn <= 2, "at most two bytes left");
    if (result != LzwResult::kMoreInput) {
      *used = taken;
      return result;
    }
    if (given == size) return LzwResult::kMalformed;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint16_t count = static_cast<uint16_t>(((data[0] | (data[1] << 8)) % 16384) + 1);
  const uint8_t* block = data + 2;
  size_t length = size - 2;
  static std::vector<uint8_t> whole(16384 + kGuard), pieces(16384 + kGuard), dictionary(kLzwDictionaryBytes);
  std::memset(whole.data(), 0xA5, whole.size());
  std::memset(pieces.data(), 0xA5, pieces.size());
  // A machine of its own, so that its heap counts the dictionaries.
  host::Machine machine;
  host::Binding bound(machine);
  uint32_t usedWhole = 0;
  LzwResult result = DecodeBlockAt(block, static_cast<uint32_t>(length), whole.data(), count, dictionary.data(), &usedWhole);
  fuzz::Check(result == LzwResult::kDone || result == LzwResult::kMalformed, "done or malformed");
  size_t usedPieces = 0;
  size_t step = 1 + (data[0] ^ data[1]) % 61;
  LzwResult again = DecodeInPieces(block, length, pieces.data(), count, step, &usedPieces);
  fuzz::Check(again == result, "the same result in pieces");
  // One comparison for the whole guard: a loop of checks here would cost
  // more than the decoding.
  static const std::vector<uint8_t> untouched(whole.size(), 0xA5);
  size_t past = whole.size() - count;
  fuzz::Check(std::memcmp(whole.data() + count, untouched.data(), past) == 0 &&
                  std::memcmp(pieces.data() + count, untouched.data(), past) == 0,
              "no write past count");
  if (result == LzwResult::kDone) {
    fuzz::Check(usedWhole > 0 && usedWhole <= length, "the block lies within the input");
    fuzz::Check(usedPieces == usedWhole, "the same length in pieces");
    fuzz::Check(std::memcmp(whole.data(), pieces.data(), count) == 0, "the same bytes in pieces");
  }
  fuzz::Check(machine.heap.Outstanding() == 0, "dictionary freed");
  return 0;
}
