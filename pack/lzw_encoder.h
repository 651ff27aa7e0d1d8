// The LZW encoder matching the installer's decoder: one independent block
// per 16,384-byte chunk, codes of 9 to 12 bits least significant bit first,
// the width growing one code early and a fresh dictionary after the 3,840th
// code. Never part of the DOS build.
#ifndef VEXA_PACK_LZW_ENCODER_H
#define VEXA_PACK_LZW_ENCODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pack {

// kFast takes the longest match at every place. kTight also tries shorter
// matches where the next codes then cover more, and keeps whichever block
// is smaller, so its block is never larger than kFast's (equal blocks are
// kFast's).
enum class LzwEffort { kTight, kFast };

// The block of one chunk (1 to 16,384 bytes).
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
