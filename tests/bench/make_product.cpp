// Writes a product folder of the benchmark corpus for the large-product
// benchmark (large_product.sh): MB megabytes (10^6 bytes) of the corpus's
// five kinds in equal parts, each cut into files of at most FILE_MB.
//
//   build/tests/bench/make_product DIR MB [FILE_MB]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/bench/corpus.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: make_product DIR MB [FILE_MB]\n");
    return 64;
  }
  std::string dir = argv[1];
  size_t total = std::strtoull(argv[2], nullptr, 10) * 1000000;
  size_t fileBytes = (argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 8) * 1000000;
  if (total == 0 || fileBytes == 0) {
    std::fprintf(stderr, "make_product: MB and FILE_MB must be whole numbers above 0\n");
    return 64;
  }
  std::filesystem::create_directories(dir);
  for (const bench::CorpusFile& kind : bench::MakeCorpus(total / 5)) {
    for (size_t at = 0, n = 1; at < kind.data.size(); at += fileBytes, ++n) {
      std::string path = dir + "/" + kind.name + std::to_string(n) + ".DAT";
      std::FILE* f = std::fopen(path.c_str(), "wb");
      size_t size = std::min(fileBytes, kind.data.size() - at);
      if (!f || std::fwrite(kind.data.data() + at, 1, size, f) != size || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_product: %s: cannot be written\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
