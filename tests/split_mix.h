// The small fixed generator the generated corpora draw from (splitmix64):
// integer arithmetic only, so every platform draws the same numbers.
#ifndef VEXA_TESTS_SPLIT_MIX_H
#define VEXA_TESTS_SPLIT_MIX_H

#include <cstdint>

namespace testing_support {

// The next number of the sequence that *state stands in, moving it on.
inline uint64_t SplitMix64(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace testing_support

#endif
