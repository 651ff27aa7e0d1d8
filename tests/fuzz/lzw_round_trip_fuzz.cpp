// The encoder and the decoder on arbitrary chunks: every chunk of up to
// 16,384 bytes comes back exactly from its block, with either effort, and
// the block is read to its last byte and no further.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "pack/lzw_encoder.h"
#include "payload/lzw_decoder.h"
#include "platform/dos_services.h"
#include "platform/host/host_control.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

// One effort's block of the chunk through the decoder.
void RoundTrip(const uint8_t* data, size_t size, pack::LzwEffort effort) {
  std::vector<uint8_t> block = pack::LzwEncodeBlock(data, size, effort);
  host::Config cfg = fuzz::MachineConfig();
  {
    // The block, then a marker where the next record would begin.
    std::ofstream out(cfg.installerPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.write("NEXT", 4);
  }
  if (!host::Start(cfg, nullptr)) return;
  int16_t own = OpenRead("A:\\INSTALL.EXE");
  static std::vector<uint8_t> dest(16384);
  int16_t result = DecodeBlock(own, dest.data(), static_cast<uint16_t>(size));
  fuzz::Check(result == static_cast<int16_t>(size), "an encoded block decodes");
  fuzz::Check(std::memcmp(dest.data(), data, size) == 0, "to the same bytes");
  fuzz::Check(Tell(own) == static_cast<int32_t>(block.size()), "leaving the file behind the block");
  Close(own);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  RoundTrip(data, size, pack::LzwEffort::kTight);
  RoundTrip(data, size, pack::LzwEffort::kFast);
  size_t tight = pack::LzwEncodeBlock(data, size).size();
  size_t fast = pack::LzwEncodeBlock(data, size, pack::LzwEffort::kFast).size();
  fuzz::Check(tight <= fast, "the tight block is never larger than the greedy one");
  return 0;
}
