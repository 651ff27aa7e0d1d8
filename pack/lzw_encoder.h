// The LZW encoder matching the installer's decoder: one independent block
// per 16,384-byte chunk, codes of 9 to 12 bits least significant bit first,
// the width growing one code early and a fresh dictionary after the 3,840th
// code. Never part of the DOS build.
#ifndef VEXA_PACK_LZW_ENCODER_H
#define VEXA_PACK_LZW_ENCODER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pack {

// kFast takes the longest match at every place. kTight also tries shorter
// matches where the next codes then cover more, and keeps whichever block
// is smaller, so its block is never larger than kFast's (equal blocks are
// kFast's).
enum class LzwEffort { kTight, kFast };

// An encoder with the tables it works in, made once and used for block
// after block by one thread at a time (a worker owns one): each block
// costs time in proportion to its bytes, not to the tables. Its blocks are
// LzwEncodeBlock's, whatever it encoded before.
class LzwEncoder {
 public:
  LzwEncoder();
  ~LzwEncoder();
  LzwEncoder(LzwEncoder&&) noexcept;
  LzwEncoder& operator=(LzwEncoder&&) noexcept;

  // Appends the block of one chunk (1 to 16,384 bytes; 0 appends nothing)
  // to *out.
  void EncodeBlock(const uint8_t* data, size_t size, LzwEffort effort, std::vector<uint8_t>* out);
  std::vector<uint8_t> EncodeBlock(const uint8_t* data, size_t size, LzwEffort effort);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The block of one chunk (1 to 16,384 bytes), with an encoder of its own.
std::vector<uint8_t> LzwEncodeBlock(const uint8_t* data, size_t size, LzwEffort effort = LzwEffort::kTight);
// The blocks of a whole file, one per 16,384-byte chunk, back to back.
std::vector<uint8_t> LzwEncodeFile(const std::vector<uint8_t>& data, LzwEffort effort = LzwEffort::kTight);

// The fewest bytes that any encoding of a file of size bytes takes: the
// n-th code of a block covers at most n bytes (each entry is the previous
// code's string and one byte more), so a chunk of one byte repeated gives
// the shortest block there is.
uint64_t LzwLeastFileBytes(uint64_t size);

}  // namespace pack

#endif
