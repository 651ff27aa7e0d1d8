// The LZW encoder and decoder beside their peers, on one core: the five
// kinds of product data (tests/packing_corpus.h) and zeros, each MB
// megabytes, packed with the default parse, with --fast's greedy one, with
// `compress -b12` and with `gzip -6` (where they are installed), and
// decoded again. Times are CPU seconds of the thread or the child process,
// the best of a few runs, so that a loaded machine moves them little.
//
//   build/tests/bench/lzw_peers_bench [--mb N] [--runs N] [--kind NAME]...
// prints one table: MB/s of input and the packed size over the input's
// for each packer, our decoding MB/s, and the speed and size of --fast
// against compress -b12.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "payload/lzw_decoder.h"
#include "tests/packing_corpus.h"

namespace {

using Bytes = std::vector<uint8_t>;

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Best(int runs, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    double start = ThreadSeconds();
    f();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

struct Outcome {
  double seconds = 0;  // 0: not measured
  size_t bytes = 0;
};

// A peer packing path to a file: the child's CPU seconds (user and
// system) and the bytes it wrote; seconds 0 when it is not installed or
// fails. compress exits with 2 when its output is larger than its input.
Outcome Peer(const std::vector<std::string>& argv, const std::string& path, const std::string& out, int runs) {
  Outcome o;
  o.seconds = 1e30;
  std::fflush(stdout);  // else the child's stdout would write it again
  for (int i = 0; i < runs; ++i) {
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
      if (!freopen(path.c_str(), "rb", stdin) || !freopen(out.c_str(), "wb", stdout)) _exit(127);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2))
      return {};
    double s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    o.seconds = std::min(o.seconds, s);
  }
  FILE* f = std::fopen(out.c_str(), "rb");
  if (!f) return {};
  std::fseek(f, 0, SEEK_END);
  o.bytes = static_cast<size_t>(std::ftell(f));
  std::fclose(f);
  return o;
}

// Decodes a file's blocks back to back into one chunk buffer; false when
// they do not give the data back.
bool DecodeAll(const Bytes& packed, const Bytes& data, uint8_t* chunk, void* dictionary, bool check) {
  const uint8_t* in = packed.data();
  const uint8_t* end = in + packed.size();
  for (size_t at = 0; at < data.size(); at += kLzwChunkSize) {
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(data.size() - at, kLzwChunkSize));
    uint32_t used = 0;
    if (DecodeBlockAt(in, static_cast<uint32_t>(end - in), chunk, count, dictionary, &used) != LzwResult::kDone)
      return false;
    if (check && std::memcmp(chunk, data.data() + at, count) != 0) return false;
    in += used;
  }
  return true;
}

std::string Rate(double bytes, const Outcome& o) {
  if (o.seconds <= 0) return "-";
  char s[32];
  std::snprintf(s, sizeof s, "%.1f", bytes / o.seconds / 1e6);
  return s;
}

std::string Ratio(double bytes, const Outcome& o) {
  if (o.seconds <= 0) return "-";
  char s[32];
  std::snprintf(s, sizeof s, "%.3f", static_cast<double>(o.bytes) / bytes);
  return s;
}

Bytes Zeros(size_t size) { return Bytes(size, 0); }

}  // namespace

int main(int argc, char** argv) {
  size_t mb = 4;
  int runs = 3;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mb" && i + 1 < argc) {
      mb = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--kind" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: lzw_peers_bench [--mb N] [--runs N] [--kind NAME]...\n");
      return 2;
    }
  }
  std::vector<testing_support::PackingKind> kinds = testing_support::PackingKinds();
  kinds.push_back({"zeros", "zero bytes", Zeros});
  char dir[] = "/tmp/lzw_peers_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string input = std::string(dir) + "/input", output = std::string(dir) + "/output";
  std::vector<uint8_t> chunk(kLzwChunkSize);
  std::vector<uint8_t> dictionary(kLzwDictionaryBytes);
  std::printf("%zu MB each, CPU seconds of one core, best of %d; MB/s of input and packed/input\n", mb, runs);
  std::printf("%-9s %8s %6s %8s %6s %8s %6s %8s %6s %8s %9s %9s\n", "data", "default", "size", "--fast", "size",
              "compress", "size", "gzip -6", "size", "decode", "fast/cmp", "fast:cmp");
  bool sound = true;
  for (const testing_support::PackingKind& kind : kinds) {
    if (!only.empty() && std::find(only.begin(), only.end(), kind.name) == only.end()) continue;
    Bytes data = kind.make(mb << 20);
    const double size = static_cast<double>(data.size());
    FILE* f = std::fopen(input.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) return 1;
    Bytes tight, fast;
    Outcome ours{Best(runs, [&] { tight = pack::LzwEncodeFile(data); }), 0};
    ours.bytes = tight.size();
    Outcome greedy{Best(runs, [&] { fast = pack::LzwEncodeFile(data, pack::LzwEffort::kFast); }), 0};
    greedy.bytes = fast.size();
    if (!DecodeAll(tight, data, chunk.data(), dictionary.data(), true) ||
        !DecodeAll(fast, data, chunk.data(), dictionary.data(), true)) {
      std::fprintf(stderr, "lzw_peers_bench: %s: the blocks do not decode to the data\n", kind.name);
      sound = false;
    }
    Outcome decode{Best(runs, [&] { DecodeAll(tight, data, chunk.data(), dictionary.data(), false); }), 0};
    Outcome compress = Peer({"compress", "-b12", "-c"}, input, output, runs);
    Outcome gzip = Peer({"gzip", "-6", "-c"}, input, output, runs);
    std::string vsRate = "-", vsSize = "-";
    if (compress.seconds > 0) {
      char s[32];
      std::snprintf(s, sizeof s, "%.2fx", compress.seconds / greedy.seconds);
      vsRate = s;
      std::snprintf(s, sizeof s, "%.3f", static_cast<double>(greedy.bytes) / static_cast<double>(compress.bytes));
      vsSize = s;
    }
    std::printf("%-9s %8s %6s %8s %6s %8s %6s %8s %6s %8s %9s %9s\n", kind.name, Rate(size, ours).c_str(),
                Ratio(size, ours).c_str(), Rate(size, greedy).c_str(), Ratio(size, greedy).c_str(),
                Rate(size, compress).c_str(), Ratio(size, compress).c_str(), Rate(size, gzip).c_str(),
                Ratio(size, gzip).c_str(), Rate(size, decode).c_str(), vsRate.c_str(), vsSize.c_str());
  }
  std::printf("fast/cmp: how many times as fast as compress -b12 --fast packs; fast:cmp: its size over compress's\n");
  std::remove(input.c_str());
  std::remove(output.c_str());
  rmdir(dir);
  return sound ? 0 : 1;
}
