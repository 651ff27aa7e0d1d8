// The LZW encoder on several threads (vexapack build --jobs): wall-clock
// MB/s of a 64 MB product (the corpus's five kinds, 12.8 MB each) for 1, 2,
// 4, 8 and all cores, both efforts, side by side in one run.
//
//   build/tests/bench/lzw_jobs_bench [--mb N] [benchmark flags]
// ends with a table: MB/s, the speed-up over one job, MB/s per job, and
// whether every job count gave the bytes of all cores (it must).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pack/lzw_block_pool.h"
#include "tests/bench/corpus.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pack::LzwEffort;

struct JobRun {
  LzwEffort effort;
  unsigned jobs;
};

const char* Name(LzwEffort e) { return e == LzwEffort::kTight ? "tight" : "fast"; }

struct Results {
  std::map<std::pair<int, unsigned>, bool> same;  // the bytes as those of all cores
};

void Encode(benchmark::State& state, const Bytes* data, JobRun run, const Bytes* reference, Results* results) {
  pack::LzwBlockPool pool(run.jobs);
  Bytes out;
  for (auto _ : state) {
    out.clear();
    pool.EncodeRun(data->data(), data->size(), run.effort, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data->size()));
  results->same[std::make_pair(static_cast<int>(run.effort), run.jobs)] = out == *reference;
}

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> best;  // the least real time per iteration, seconds
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.iterations == 0) continue;
      double s = run.real_accumulated_time / static_cast<double>(run.iterations);
      std::string name = run.run_name.function_name;
      if (!best.count(name) || s < best[name]) best[name] = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  size_t mb = 64;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mb" && i + 1 < argc) {
      mb = std::strtoul(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "lzw_jobs_bench: %s: unknown option\n", argv[i]);
      return 64;
    }
  }
  Bytes data;
  for (bench::CorpusFile& file : bench::MakeCorpus(mb * 1000000 / 5)) data.insert(data.end(), file.data.begin(), file.data.end());
  std::vector<unsigned> jobCounts = {1, 2, 4, 8};
  unsigned all = pack::MachineJobs();
  if (std::find(jobCounts.begin(), jobCounts.end(), all) == jobCounts.end()) jobCounts.push_back(all);
  std::map<int, Bytes> reference;
  for (LzwEffort effort : {LzwEffort::kTight, LzwEffort::kFast}) {
    pack::LzwBlockPool pool(all);
    pool.EncodeRun(data.data(), data.size(), effort, &reference[static_cast<int>(effort)]);
  }
  Results results;
  for (LzwEffort effort : {LzwEffort::kTight, LzwEffort::kFast})
    for (unsigned jobs : jobCounts)
      benchmark::RegisterBenchmark((std::string(Name(effort)) + "/jobs:" + std::to_string(jobs)).c_str(), Encode,
                                   &data, JobRun{effort, jobs}, &reference[static_cast<int>(effort)], &results)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%zu MB (10^6 bytes) of the corpus, %u cores; MB/s by the fastest repetition:\n", mb, all);
  std::printf("%-6s %5s %9s %9s %9s %6s\n", "effort", "jobs", "MB/s", "speed-up", "MB/s/job", "bytes");
  for (LzwEffort effort : {LzwEffort::kTight, LzwEffort::kFast}) {
    double one = collector.best[std::string(Name(effort)) + "/jobs:1"];
    for (unsigned jobs : jobCounts) {
      double s = collector.best[std::string(Name(effort)) + "/jobs:" + std::to_string(jobs)];
      if (s <= 0) continue;
      double rate = static_cast<double>(data.size()) / s / 1e6;
      bool same = results.same[std::make_pair(static_cast<int>(effort), jobs)];
      std::printf("%-6s %5u %9.1f %8.2fx %9.1f %6s\n", Name(effort), jobs, rate, one > 0 ? one / s : 0,
                  rate / jobs, same ? "same" : "DIFFER");
    }
  }
  benchmark::Shutdown();
  return 0;
}
