// The benchmark corpus: five kinds of data generated deterministically, so
// that every run on every machine measures the same bytes.
#ifndef VEXA_TESTS_BENCH_CORPUS_H
#define VEXA_TESTS_BENCH_CORPUS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct CorpusFile {
  std::string name;     // short label, also the DOS base name
  std::string what;     // one line for people
  std::vector<uint8_t> data;
};

// English-like prose, C source, 16-bit x86 code, runs of few symbols and
// random bytes, size bytes each.
std::vector<CorpusFile> MakeCorpus(size_t size);

}  // namespace bench

#endif
