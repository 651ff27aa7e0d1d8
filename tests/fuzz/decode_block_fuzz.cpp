// DecodeBlock on arbitrary blocks and counts. Input: two bytes of count
// (taken modulo 16,384, plus 1), then the block. What must hold: the result
// is the count or -1, nothing is written outside the count's bytes, the
// dictionary is freed, and the own file is left behind the block start but
// never past the end of the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "payload/lzw_decoder.h"
#include "platform/dos_services.h"
#include "platform/host/host_control.h"
#include "tests/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint16_t count = static_cast<uint16_t>(((data[0] | (data[1] << 8)) % 16384) + 1);
  host::Config cfg = fuzz::MachineConfig();
  {
    std::ofstream out(cfg.installerPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (!host::Start(cfg, nullptr)) return 0;
  int16_t own = OpenRead("A:\\INSTALL.EXE");
  fuzz::Check(own >= 0, "block file opens");
  Seek(own, 2, kSeekStart);
  enum { kGuard = 64 };
  static std::vector<uint8_t> dest(16384 + kGuard);
  std::memset(dest.data(), 0xA5, dest.size());
  int16_t result = DecodeBlock(own, dest.data(), count);
  fuzz::Check(result == count || result == -1, "count or -1");
  for (size_t i = count; i < dest.size(); ++i) fuzz::Check(dest[i] == 0xA5, "no write past count");
  fuzz::Check(host::OutstandingBlocks() == 0, "dictionary freed");
  int32_t at = Tell(own);
  if (result == count) fuzz::Check(at > 2 && at <= static_cast<int32_t>(size), "left within the file");
  Close(own);
  return 0;
}
