// Kinds of content that the LZW encoder and decoder are tried on, each
// made at any size: zeros, text, C-like source, runs of a few symbols,
// random bytes, random letters of eight, two symbols, bytes ascending.
#ifndef VEXA_TESTS_CONTENT_KINDS_H
#define VEXA_TESTS_CONTENT_KINDS_H

#include <cstddef>
#include <vector>

#include "tests/test_machine.h"

namespace testing_support {

struct ContentKind {
  const char* name;
  Bytes (*make)(size_t);
};
const std::vector<ContentKind>& ContentKinds();

// C-like source: declarations and calls over a small vocabulary, the kind
// of chunk where shorter matches pay most.
Bytes CSource(size_t n);

}  // namespace testing_support

#endif
