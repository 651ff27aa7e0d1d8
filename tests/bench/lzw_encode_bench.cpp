// Encoding throughput and packed sizes of the LZW encoder's two efforts
// (kTight, vexapack's default, and kFast, the greedy one of --fast) over the
// generated corpus in 16,384-byte chunks.
//
//   taskset -c 2 build/tests/bench/lzw_encode_bench --benchmark_repetitions=5
// ends with a table of medians: MB/s of input per effort, and the sizes.
// --sizes [FILE...] prints "name bytes fast tight" for each file given, or
// for each corpus file, and exits (lzw_sizes.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "tests/bench/corpus.h"

namespace {

// 16384 * 16 is 262,144 bytes, a whole number of chunks with no short one at the end.
enum : size_t { kFileSize = 16384 * 16 };

using Bytes = std::vector<uint8_t>;

struct Input {
  std::string name;
  Bytes data;
};

// Times whole calls of the encoder on one input, including the building of the returned bytes. The
// state holds only the pointer, so the input must outlive the run.
void Encode(benchmark::State& state, const Input* in, pack::LzwEffort effort) {
  for (auto _ : state) benchmark::DoNotOptimize(pack::LzwEncodeFile(in->data, effort));
  // Counts input bytes, not packed ones, so that the rates of both efforts on one input share a
  // scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in->data.size()));
}

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> bytesPerSecond;
  // Keeps each repetition's rate under the name main registered, such as "fast/" plus the input's
  // name, then passes the runs on so that the usual console lines still appear.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto b = run.counters.find("bytes_per_second");
      // Repetitions also bring aggregate runs (mean, median, deviation); counted as samples they
      // would distort the median.
      if (run.run_type == Run::RT_Iteration && b != run.counters.end())
        bytesPerSecond[run.run_name.function_name].push_back(b->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Gives 0 for a name with no samples, as when a filter left the benchmark out. An even count
  // takes the upper middle value: of four, index 2, the third smallest.
  double Median(const std::string& name) const {
    auto it = bytesPerSecond.find(name);
    if (it == bytesPerSecond.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

// An empty file fails as an unreadable one does, and main has one message for both.
bool ReadInput(const std::string& path, Input* in) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  in->name = path;
  in->data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !in->data.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv first, so that the loop below sees only what is
  // left.
  benchmark::Initialize(&argc, argv);
  bool sizes = false;
  std::vector<Input> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    Input in;
    // Order matters: a file name counts only after --sizes, and before it ends as an unknown
    // option.
    if (a == "--sizes") {
      sizes = true;
    } else if (!sizes || !ReadInput(a, &in)) {
      std::fprintf(stderr, "lzw_encode_bench: %s: %s\n", argv[i],
                   sizes ? "cannot be read or is empty" : "unknown option");
      return 64;
    } else {
      inputs.push_back(std::move(in));
    }
  }
  if (inputs.empty())
    for (bench::CorpusFile& file : bench::MakeCorpus(kFileSize)) inputs.push_back({file.name, file.data});
  if (sizes) {
    for (const Input& in : inputs)
      std::printf("%s %zu %zu %zu\n", in.name.c_str(), in.data.size(),
                  pack::LzwEncodeFile(in.data, pack::LzwEffort::kFast).size(),
                  pack::LzwEncodeFile(in.data, pack::LzwEffort::kTight).size());
    return 0;
  }
  // The benchmarks keep pointers to these elements, so inputs must not grow or move until they
  // have run.
  for (const Input& in : inputs) {
    benchmark::RegisterBenchmark(("fast/" + in.name).c_str(), Encode, &in, pack::LzwEffort::kFast)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("tight/" + in.name).c_str(), Encode, &in, pack::LzwEffort::kTight)
        ->Unit(benchmark::kMillisecond);
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\nMedian MB/s of input (1 MB = 10^6 bytes) and packed bytes, 16,384-byte chunks:\n");
  std::printf("%-7s %9s %9s %9s %9s %7s\n", "corpus", "fast", "tight", "fast", "tight", "ratio");
  for (const Input& in : inputs) {
    // Packs once more outside the timed loops, just for the sizes. A ratio below 1 means that
    // kTight packed smaller.
    size_t fast = pack::LzwEncodeFile(in.data, pack::LzwEffort::kFast).size();
    size_t tight = pack::LzwEncodeFile(in.data, pack::LzwEffort::kTight).size();
    std::printf("%-7s %9.1f %9.1f %9zu %9zu %7.3f\n", in.name.c_str(), collector.Median("fast/" + in.name) / 1e6,
                collector.Median("tight/" + in.name) / 1e6, fast, tight,
                static_cast<double>(tight) / static_cast<double>(fast));
  }
  benchmark::Shutdown();
  return 0;
}
