// vexa_dos_bench: install throughput of the DOS build in DOSBox, run by
// hand (not a test):
//
//   build/vexa_dos_bench [--copies N] [--cycles N] [--volumes N] [FOLDER]
//                                                 (default: examples/demo)
//
// Packs the folder's files into two installers on the DOS stub, one
// compressed and one stored, installs each in DOSBox at the fixed cycles
// setting of vexarun --dosbox, and reads the BIOS tick count (18.2 per
// second, emulated time) inside DOS just before and just after the
// installer. Throughput is the installed bytes over that time less the two
// wipes' fixed 2.08 s, and also less the 0.25 s pause after "Done.". The
// tick is 55 ms, and DOSBox's DOS moves file data at host speed, so a
// small stored payload takes a tick or two: --copies N packs every file N
// times (under names ending in 01, 02, ...) for a finer figure. Each
// packing is installed twice, with checksums and in the plain format, and
// the cost of the check is the extra emulated time. --cycles N runs DOSBox
// at cycles=fixed N instead: with fewer cycles the same instructions take
// longer, so the ticks that the compressed install takes beyond the stored
// one (printed last, plain format: the decoding's share) are finer. The
// fixed times taken out do not scale, so the KB/s figures then mean little.
// --volumes N compares instead, compressed and stored with checksums, the
// one-volume installer with the same payload cut into N volumes of equal
// size (a set, all in the installer's folder, as on a CD: no prompt): the
// cost of moving from volume to volume. Also prints what the
// installer read of the installer file (the helper counts its INT 21h reads and
// moves), the stub's size and the free conventional memory it needs to
// start.
#include <cstdio>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/mz_header.h"
#include "pack/payload_writer.h"
#include "pack/volume_split.h"
#include "format/little_endian.h"
#include "platform/host/key_script.h"
#include "tests/file_bytes.h"
#include "tools/vexarun/dosbox_run.h"

namespace {

namespace fs = std::filesystem;
using pack::Bytes;

const double kTickSeconds = 65536.0 / 1193182.0;
const double kWipeSeconds = 2.08;
const double kDonePauseSeconds = 0.25;

// NAME.EXT as the k-th copy: the name cut to 6 characters, then k in two
// digits.
std::string CopyName(const std::string& name, int k) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot).substr(0, 6), ext = dot == std::string::npos ? "" : name.substr(dot);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", k % 100);
  return base + digits + ext;
}

uint32_t Le32(const Bytes& b, size_t at) { return ::Le32(b.data() + at); }

struct Measure {
  int code = -1;
  double seconds = 0;
  // What the installer's INT 21h reads delivered, its reads and its moves
  // (the helper's READS.BIN); -1 when the helper left none.
  int64_t bytesRead = -1;
  int reads = 0, seeks = 0;
  uint64_t installed = 0;  // bytes of the files on C: after the run
};

// Installs installer (with the further volumes of its set beside it) from
// a fresh folder; the emulated time between the two tick readings.
// A folder of this run's own, so that two runs at once keep apart.
std::string BenchFolder() {
  return (fs::temp_directory_path() / ("vexa-dos-bench-" + std::to_string(getpid()))).string();
}

Measure Install(const std::string& dir, const Bytes& installer, const std::string& ticks, int cycles,
                const std::vector<Bytes>& further = {}) {
  fs::remove_all(dir);
  fs::create_directories(dir + "/a");
  fs::create_directories(dir + "/c");
  testing_support::WriteFile(dir + "/a/INSTALL.EXE", installer);
  for (size_t i = 0; i < further.size(); ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/a/INSTALL.%03zu", i + 2);
    testing_support::WriteFile(dir + name, further[i]);
  }
  fs::copy_file(ticks, dir + "/a/TICKS.COM");
  vexarun::Options options;
  options.installer = dir + "/a/INSTALL.EXE";
  host::Config cfg;
  cfg.installerPath = options.installer;
  cfg.drives['C'] = dir + "/c";
  cfg.start = "C:\\";
  std::string error;
  host::ParseKeyScript("ENTER\nENTER\nENTER\nESC\n", &cfg.keys, &error);
  vexarun::DosboxExtras extras;
  extras.before = {"A:\\TICKS.COM @:\\TICKS.BIN"};
  extras.after = {"A:\\TICKS.COM @:\\TICKS.BIN"};
  extras.settings = {"[cpu]", "cycles=fixed " + std::to_string(cycles)};
  Bytes t, reads;
  extras.inspect = [&t, &reads](const std::string& folder) {
    t = testing_support::ReadFile(folder + "/TICKS.BIN");
    reads = testing_support::ReadFile(folder + "/READS.BIN");
  };
  Measure m;
  m.code = vexarun::RunInDosbox(options, cfg, extras);
  for (const auto& entry : fs::recursive_directory_iterator(dir + "/c"))
    if (entry.is_regular_file()) m.installed += entry.file_size();
  if (t.size() == 8) m.seconds = (Le32(t, 4) - Le32(t, 0)) * kTickSeconds;
  if (reads.size() == 8) {
    m.bytesRead = Le32(reads, 0);
    m.reads = ::Le16(reads.data() + 4);
    m.seeks = ::Le16(reads.data() + 6);
  }
  return m;
}

// The one-volume installer against the same payload in a set of volumes
// in one folder, compressed and stored, with checksums. Returns the exit
// code of the benchmark.
int CompareSets(const Bytes& stub, const std::vector<pack::PayloadFile>& files, uint64_t bytes,
                const std::string& ticks, int cycles, int volumes) {
  for (int compressed = 1; compressed >= 0; --compressed) {
    pack::Payload payload;
    payload.files = files;
    payload.checksums = true;
    for (auto& f : payload.files) f.compress = compressed != 0;
    pack::Layout layout;
    Bytes encoded = pack::EncodePayload(payload, &layout);
    std::string error;
    Bytes single;
    std::vector<pack::CutVolume> cut;
    pack::CutRule rule;
    rule.volumeSize = encoded.size() / volumes + 1;
    if (!pack::WidenMzHeader(stub, encoded, &single, &error) ||
        !pack::CutIntoVolumes(stub, encoded, layout, rule, "INSTALL", &cut, &error)) {
      std::fprintf(stderr, "vexa_dos_bench: %s\n", error.c_str());
      return 1;
    }
    std::vector<Bytes> further;
    for (size_t i = 1; i < cut.size(); ++i) further.push_back(cut[i].file);
    std::string dir = BenchFolder();
    Measure one = Install(dir, single, ticks, cycles);
    Measure set = Install(dir, cut[0].file, ticks, cycles, further);
    fs::remove_all(dir);
    const char* kind = compressed ? "compressed" : "stored";
    // A prompt would take the key that ends the run: both must install all.
    if (one.code != 0 || set.code != 0 || one.installed != bytes || set.installed != bytes) {
      std::fprintf(stderr, "vexa_dos_bench: the %s install failed (exit codes %d, %d; %llu and %llu bytes)\n",
                   kind, one.code, set.code, static_cast<unsigned long long>(one.installed),
                   static_cast<unsigned long long>(set.installed));
      return 1;
    }
    double fixed = kWipeSeconds + kDonePauseSeconds;
    std::printf("%-10s %llu bytes, one volume: %.2f s emulated (%.0f ticks); in %zu volumes in one folder: "
                "%.2f s (%.0f ticks); the set takes %+.1f%%, %+.1f%% without the wipes and the pause\n",
                kind, static_cast<unsigned long long>(bytes), one.seconds, one.seconds / kTickSeconds, cut.size(),
                set.seconds, set.seconds / kTickSeconds, 100.0 * (set.seconds - one.seconds) / one.seconds,
                one.seconds > fixed ? 100.0 * (set.seconds - one.seconds) / (one.seconds - fixed) : 0.0);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path self = fs::canonical("/proc/self/exe").parent_path();
  std::string folder = std::string(VEXA_SOURCE_DIR) + "/examples/demo";
  int copies = 1, cycles = vexarun::kDosboxCycles, volumes = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--copies" && i + 1 < argc) {
      copies = std::atoi(argv[++i]);
      if (copies < 1 || copies > 99) {
        std::fprintf(stderr, "vexa_dos_bench: --copies %s: expected 1 to 99\n", argv[i]);
        return 64;
      }
    } else if (a == "--cycles" && i + 1 < argc) {
      cycles = std::atoi(argv[++i]);
      if (cycles < 100 || cycles > 1000000) {
        std::fprintf(stderr, "vexa_dos_bench: --cycles %s: expected 100 to 1000000\n", argv[i]);
        return 64;
      }
    } else if (a == "--volumes" && i + 1 < argc) {
      volumes = std::atoi(argv[++i]);
      if (volumes < 2 || volumes > 99) {
        std::fprintf(stderr, "vexa_dos_bench: --volumes %s: expected 2 to 99\n", argv[i]);
        return 64;
      }
    } else {
      folder = a;
    }
  }
  Bytes stub = testing_support::ReadFile((self / "dos/VEXASTUB.EXE").string());
  std::string ticks = (self / "dos/TICKS.COM").string();
  MzLayout info;
  std::string error;
  if (!pack::ReadMzHeader(stub, &info, &error) || !fs::exists(ticks)) {
    std::fprintf(stderr, "vexa_dos_bench: %s: the DOS build is missing\n", (self / "dos").c_str());
    return 1;
  }
  // The layout table behind the header: the data segment's place and size.
  size_t table = info.headerBytes + 4;
  uint32_t needed = 256 + 16u * (::Le16(stub.data() + table + 4) + ::Le16(stub.data() + table + 12));
  std::printf("stub: %zu bytes; needs %u bytes (%.1f KB) of free conventional memory\n", stub.size(),
              needed, needed / 1024.0);

  std::vector<pack::PayloadFile> files;
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The product file describes the demo's build; it is none of its files.
    if (!entry.is_regular_file() || entry.path().filename() == "vexa.toml") continue;
    pack::PayloadFile f;
    f.name = entry.path().filename().string();
    f.data = testing_support::ReadFile(entry.path().string());
    for (int k = 1; k <= copies; ++k) {
      if (copies > 1) f.name = CopyName(entry.path().filename().string(), k);
      bytes += f.data.size();
      files.push_back(f);
    }
  }
  std::printf("payload: %zu files, %llu bytes from %s; DOSBox cycles=fixed %d\n", files.size(),
              static_cast<unsigned long long>(bytes), folder.c_str(), cycles);
  if (volumes) return CompareSets(stub, files, bytes, ticks, cycles, volumes);
  double rate[2] = {0, 0}, net[2] = {0, 0}, plain[2] = {0, 0};
  for (int compressed = 1; compressed >= 0; --compressed) {
    double seconds[2] = {0, 0};  // plain, with checksums
    for (int checksums = 0; checksums <= 1; ++checksums) {
      pack::Payload payload;
      payload.files = files;
      payload.checksums = checksums != 0;
      for (auto& f : payload.files) f.compress = compressed != 0;
      Bytes installer;
      if (!pack::WidenMzHeader(stub, pack::EncodePayload(payload), &installer, &error)) {
        std::fprintf(stderr, "vexa_dos_bench: %s\n", error.c_str());
        return 1;
      }
      std::string dir = BenchFolder();
      Measure m = Install(dir, installer, ticks, cycles);
      fs::remove_all(dir);
      const char* kind = compressed ? "compressed" : "stored";
      if (m.code != 0 || m.seconds <= kWipeSeconds) {
        std::fprintf(stderr, "vexa_dos_bench: the %s install failed (exit code %d)\n", kind, m.code);
        return 1;
      }
      seconds[checksums] = m.seconds;
      if (!checksums) plain[compressed] = m.seconds;
      double withoutWipes = m.seconds - kWipeSeconds, rest = withoutWipes - kDonePauseSeconds;
      if (checksums) {
        rate[compressed] = bytes / 1024.0 / withoutWipes;
        net[compressed] = rest > 0 ? bytes / 1024.0 / rest : 0;
      }
      std::printf("%-10s %-15s installer %7zu bytes: %.2f s emulated (%.0f ticks); without the wipes %.2f s, "
                  "%.1f KB/s; without the pause too %.2f s, %.1f KB/s\n",
                  kind, checksums ? "with checksums" : "plain format", installer.size(), m.seconds,
                  m.seconds / kTickSeconds, withoutWipes, bytes / 1024.0 / withoutWipes, rest,
                  rest > 0 ? bytes / 1024.0 / rest : 0);
      if (m.bytesRead >= 0)
        std::printf("%-10s %-15s installer file read: %lld of %zu bytes (%.3f) in %d INT 21h reads, %d moves\n",
                    kind, checksums ? "with checksums" : "plain format", static_cast<long long>(m.bytesRead),
                    installer.size(), static_cast<double>(m.bytesRead) / static_cast<double>(installer.size()),
                    m.reads, m.seeks);
    }
    double fixed = kWipeSeconds + kDonePauseSeconds;
    std::printf("%-10s the check costs %.2f s: %+.1f%% of the whole install, %+.1f%% without the wipes and "
                "the pause\n",
                compressed ? "compressed" : "stored", seconds[1] - seconds[0],
                100.0 * (seconds[1] - seconds[0]) / seconds[0],
                seconds[0] > fixed ? 100.0 * (seconds[1] - seconds[0]) / (seconds[0] - fixed) : 0.0);
  }
  std::printf("compressed / stored throughput: %.2f without the wipes", rate[1] / rate[0]);
  if (net[0] > 0) std::printf(", %.2f without the pause too", net[1] / net[0]);
  std::printf("\ncompressed beyond stored, plain format: %.0f ticks\n", (plain[1] - plain[0]) / kTickSeconds);
  return 0;
}
