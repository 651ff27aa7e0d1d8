// Decode throughput of the installer's LZW decoder beside memcpy (the
// physical limit) and libtiff's LZW decoder (the peer), over the same
// 16,384-byte blocks of a generated corpus.
//
// Ours: the real DecodeBlock on memory, the blocks back to back as the
// installer's reader hands them to it (the reader's file calls are apart:
// it reads each byte of the installer file once, in 16 KB reads).
//
//   taskset -c 2 build/tests/bench/lzw_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true      (one line)
// ends with a table of medians: MB/s of output, ns per code, and the ratios
// of ours to memcpy and to libtiff ("packed" is encoded size / size).
// --sizes prints each corpus file's size and encoded size and exits;
// --write-corpus=DIR also writes the corpus files there (lzw_sizes.sh).
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "payload/copy_buffer.h"
#include "payload/lzw_decoder.h"
#include "tests/bench/corpus.h"

namespace {

// The dictionary the decoder is handed, as the installer allocates it.
alignas(16) uint8_t gDictionary[kLzwDictionaryBytes];

enum : size_t { kChunk = 16384, kBlocksPerFile = 16, kFileSize = kChunk * kBlocksPerFile };

// Codes in a block of bytes: the widths of a dictionary cycle add up to more
// than one byte per code, so the count follows from the length.
size_t CodesIn(size_t blockBytes) {
  size_t bits = 0, n = 0, inCycle = 0;
  while ((bits + 7) / 8 < blockBytes) {
    ++inCycle;
    bits += inCycle <= 256 ? 9 : inCycle <= 768 ? 10 : inCycle <= 1792 ? 11 : 12;
    if (inCycle == 3840) inCycle = 0;
    ++n;
  }
  return n;
}

struct Prepared {
  bench::CorpusFile file;
  std::vector<uint8_t> encoded;  // the blocks back to back
  std::vector<int32_t> offsets;  // each block's start
  std::vector<int32_t> lengths;  // each block's length
  size_t codes = 0;
  std::vector<uint8_t> tiff;     // the data as LZW strips of 16,384 bytes
};

// --- libtiff in memory ------------------------------------------------------

struct MemoryFile {
  std::vector<uint8_t>* bytes;
  toff_t at = 0;
};

tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  size_t left = f->at < f->bytes->size() ? f->bytes->size() - f->at : 0;
  size_t k = std::min<size_t>(left, static_cast<size_t>(n));
  std::memcpy(buf, f->bytes->data() + f->at, k);
  f->at += k;
  return static_cast<tsize_t>(k);
}
tsize_t MemWrite(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (f->at + n > f->bytes->size()) f->bytes->resize(f->at + n);
  std::memcpy(f->bytes->data() + f->at, buf, static_cast<size_t>(n));
  f->at += n;
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes->size();
  f->at = base + off;
  return f->at;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes->size(); }
int MemMap(thandle_t h, tdata_t* base, toff_t* size) {
  auto* f = static_cast<MemoryFile*>(h);
  *base = f->bytes->data();
  *size = f->bytes->size();
  return 1;
}
void MemUnmap(thandle_t, tdata_t, toff_t) {}

TIFF* OpenMemory(MemoryFile* f, const char* mode) {
  return TIFFClientOpen("memory", mode, f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                        MemUnmap);
}

// One row of 16,384 8-bit samples per strip, LZW without predictor.
std::vector<uint8_t> MakeTiff(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  MemoryFile f{&bytes};
  TIFF* t = OpenMemory(&f, "w");
  uint32_t rows = static_cast<uint32_t>(data.size() / kChunk);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(kChunk));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  for (uint32_t s = 0; s < rows; ++s)
    TIFFWriteEncodedStrip(t, s, const_cast<uint8_t*>(data.data() + s * kChunk), kChunk);
  TIFFClose(t);
  return bytes;
}

// --- the corpus -------------------------------------------------------------

std::vector<Prepared> Prepare() {
  std::vector<Prepared> all;
  std::vector<bench::CorpusFile> files = bench::MakeCorpus(kFileSize);
  // Zeros: every code but the first refers to itself, the copy's worst case.
  files.push_back({"zeros", "zero bytes", std::vector<uint8_t>(kFileSize, 0)});
  for (bench::CorpusFile& file : files) {
    Prepared p;
    p.file = std::move(file);
    for (size_t at = 0; at < p.file.data.size(); at += kChunk) {
      std::vector<uint8_t> block = pack::LzwEncodeBlock(p.file.data.data() + at, kChunk);
      p.offsets.push_back(static_cast<int32_t>(p.encoded.size()));
      p.lengths.push_back(static_cast<int32_t>(block.size()));
      p.codes += CodesIn(block.size());
      p.encoded.insert(p.encoded.end(), block.begin(), block.end());
    }
    p.tiff = MakeTiff(p.file.data);
    all.push_back(std::move(p));
  }
  return all;
}

// Every decoder must give back the corpus before it is timed.
void Verify(const Prepared& p) {
  for (size_t k = 0; k < p.offsets.size(); ++k) {
    uint32_t used = 0;
    if (DecodeBlockAt(p.encoded.data() + p.offsets[k], static_cast<uint32_t>(p.encoded.size() - p.offsets[k]),
                      gCopyBuffer, kChunk, gDictionary, &used) != LzwResult::kDone ||
        used != static_cast<uint32_t>(p.lengths[k]) ||
        std::memcmp(gCopyBuffer, p.file.data.data() + k * kChunk, kChunk) != 0) {
      std::fprintf(stderr, "lzw_bench: %s: block %zu does not decode\n", p.file.name.c_str(), k);
      std::exit(1);
    }
  }
  std::vector<uint8_t> tiff = p.tiff;
  MemoryFile f{&tiff};
  TIFF* t = OpenMemory(&f, "rm");
  std::vector<uint8_t> strip(kChunk);
  for (size_t k = 0; k < p.offsets.size(); ++k) {
    if (TIFFReadEncodedStrip(t, static_cast<uint32_t>(k), strip.data(), kChunk) != static_cast<tsize_t>(kChunk) ||
        std::memcmp(strip.data(), p.file.data.data() + k * kChunk, kChunk) != 0) {
      std::fprintf(stderr, "lzw_bench: %s: libtiff strip %zu does not decode\n", p.file.name.c_str(), k);
      std::exit(1);
    }
  }
  TIFFClose(t);
}

// --- the benchmarks --------------------------------------------------------

void SetCounters(benchmark::State& state, const Prepared& p, bool perCode) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.file.data.size()));
  if (perCode)
    state.counters["ns_per_code"] = benchmark::Counter(
        static_cast<double>(p.codes) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

// The blocks one after the other, each decoded from where the last one
// ended.
void Ours(benchmark::State& state, const Prepared* p) {
  for (auto _ : state) {
    const uint8_t* in = p->encoded.data();
    const uint8_t* end = in + p->encoded.size();
    for (size_t k = 0; k < p->offsets.size(); ++k) {
      uint32_t used = 0;
      benchmark::DoNotOptimize(
          DecodeBlockAt(in, static_cast<uint32_t>(end - in), gCopyBuffer, kChunk, gDictionary, &used));
      in += used;
      benchmark::ClobberMemory();
    }
  }
  SetCounters(state, *p, true);
}

void Memcpy(benchmark::State& state, const Prepared* p) {
  // Both sides on 64-byte boundaries, as the copy buffer and a chunk of
  // the decoded file would be at best.
  auto* source = static_cast<uint8_t*>(std::aligned_alloc(64, p->file.data.size()));
  auto* dest = static_cast<uint8_t*>(std::aligned_alloc(64, kChunk));
  std::memcpy(source, p->file.data.data(), p->file.data.size());
  for (auto _ : state) {
    for (size_t k = 0; k < p->offsets.size(); ++k) {
      std::memcpy(dest, source + k * kChunk, kChunk);
      benchmark::ClobberMemory();
    }
  }
  std::free(source);
  std::free(dest);
  SetCounters(state, *p, false);
}

void Libtiff(benchmark::State& state, const Prepared* p) {
  std::vector<uint8_t> tiff = p->tiff;
  MemoryFile f{&tiff};
  TIFF* t = OpenMemory(&f, "rm");
  std::vector<uint8_t> strip(kChunk);
  for (auto _ : state) {
    for (size_t k = 0; k < p->offsets.size(); ++k) {
      benchmark::DoNotOptimize(TIFFReadEncodedStrip(t, static_cast<uint32_t>(k), strip.data(), kChunk));
      benchmark::ClobberMemory();
    }
  }
  TIFFClose(t);
  SetCounters(state, *p, false);
}

// --- the summary -----------------------------------------------------------

// Keeps the throughput of every run besides printing it.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> bytesPerSecond;
  std::map<std::string, std::vector<double>> nsPerCode;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      auto b = run.counters.find("bytes_per_second");
      if (b != run.counters.end()) bytesPerSecond[name].push_back(b->second.value);
      auto c = run.counters.find("ns_per_code");
      if (c != run.counters.end()) nsPerCode[name].push_back(c->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintSummary(const Collector& c, const std::vector<Prepared>& all) {
  auto get = [&](const std::map<std::string, std::vector<double>>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? 0.0 : Median(it->second);
  };
  std::printf("\nMedian MB/s of decoded output (1 MB = 10^6 bytes), 16,384-byte blocks:\n");
  std::printf("%-7s %6s %9s %9s %9s %8s %10s %10s\n", "corpus", "packed", "ours", "memcpy", "libtiff",
              "ns/code", "/memcpy", "/libtiff");
  for (const Prepared& p : all) {
    const std::string& n = p.file.name;
    double ours = get(c.bytesPerSecond, "ours/" + n) / 1e6;
    double copy = get(c.bytesPerSecond, "memcpy/" + n) / 1e6;
    double tiff = get(c.bytesPerSecond, "libtiff/" + n) / 1e6;
    double ratio = static_cast<double>(p.encoded.size()) / static_cast<double>(p.file.data.size());
    std::printf("%-7s %6.3f %9.1f %9.1f %9.1f %8.2f %10.4f %10.2f\n", n.c_str(), ratio, ours, copy, tiff, get(c.nsPerCode, "ours/" + n), copy > 0 ? ours / copy : 0,
                tiff > 0 ? ours / tiff : 0);
  }
}

void PrintSizes(const std::vector<Prepared>& all) {
  for (const Prepared& p : all)
    std::printf("%s %zu %zu\n", p.file.name.c_str(), p.file.data.size(), p.encoded.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bool sizes = false;
  std::string corpusDir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--sizes") {
      sizes = true;
    } else if (a.rfind("--write-corpus=", 0) == 0) {
      corpusDir = a.substr(15);
    } else {
      std::fprintf(stderr, "lzw_bench: unknown option %s\n", argv[i]);
      return 64;
    }
  }
  std::vector<Prepared> all = Prepare();
  if (!corpusDir.empty()) {
    for (const Prepared& p : all) {
      FILE* out = std::fopen((corpusDir + "/" + p.file.name).c_str(), "wb");
      if (!out) {
        std::fprintf(stderr, "lzw_bench: %s: cannot write\n", (corpusDir + "/" + p.file.name).c_str());
        return 1;
      }
      std::fwrite(p.file.data.data(), 1, p.file.data.size(), out);
      std::fclose(out);
    }
  }
  if (sizes || !corpusDir.empty()) {
    PrintSizes(all);
    return 0;
  }
  for (const Prepared& p : all) Verify(p);
  for (const Prepared& p : all) {
    benchmark::RegisterBenchmark(("ours/" + p.file.name).c_str(), Ours, &p);
    benchmark::RegisterBenchmark(("memcpy/" + p.file.name).c_str(), Memcpy, &p);
    benchmark::RegisterBenchmark(("libtiff/" + p.file.name).c_str(), Libtiff, &p);
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSummary(collector, all);
  benchmark::Shutdown();
  return 0;
}
