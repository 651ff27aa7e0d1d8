// Five kinds of data that products are made of, generated deterministically
// at any size so that the encoder's output on them is the same on every
// machine: licence-like text, C-header-like text, ELF-like programs,
// manual-page sources and raw icon pixels. The encoder's digest test packs
// them small; the benchmarks in tests/bench pack them large.
#ifndef VEXA_TESTS_PACKING_CORPUS_H
#define VEXA_TESTS_PACKING_CORPUS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

struct PackingKind {
  const char* name;                           // a short label: licences, headers, programs, manuals, icons
  const char* what;                           // one line for people
  std::vector<uint8_t> (*make)(size_t size);  // exactly size bytes, the same each call
};

// The five kinds, in the order above.
const std::vector<PackingKind>& PackingKinds();

}  // namespace testing_support

#endif
