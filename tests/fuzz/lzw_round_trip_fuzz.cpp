// The encoder and the decoder on arbitrary chunks: every chunk of up to
// 16,384 bytes comes back exactly from its block, and the block is read to
// its last byte and no further.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  std::vector<uint8_t> block = pack::LzwEncodeBlock(data, size);
  host::Config cfg = fuzz::MachineConfig();
  {
    // The block, then a marker where the next record would begin.
    std::ofstream out(cfg.installerPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.write("NEXT", 4);
  }
  if (!host::Start(cfg, nullptr)) return 0;
  int16_t own = OpenRead("A:\\INSTALL.EXE");
  static std::vector<uint8_t> dest(16384);
  int16_t result = DecodeBlock(own, dest.data(), static_cast<uint16_t>(size));
  fuzz::Check(result == static_cast<int16_t>(size), "an encoded block decodes");
  fuzz::Check(std::memcmp(dest.data(), data, size) == 0, "to the same bytes");
  fuzz::Check(Tell(own) == static_cast<int32_t>(block.size()), "leaving the file behind the block");
  Close(own);
  return 0;
}
