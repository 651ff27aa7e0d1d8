// DEVPROBE.COM: the DOS build's CreateFile on names that DOS opens as
// devices, run in DOSBox with the real platform code. Exit code: bit k set
// when CreateFile of kNames[k] failed, as it must for every device (found
// by the handle's IOCTL information, whatever the name) and must not for
// a plain file.
#include <stdint.h>

#include "platform/dos_services.h"

namespace {

// DOS's own devices, one with an extension, EMMXXXX0 (loaded by DOSBox's
// expanded memory), and a plain file.
const char* const kNames[] = {"NUL", "CON.TXT", "LPT1.DAT", "EMMXXXX0", "PROBE.TXT"};

}  // namespace

extern "C" uint8_t ProbeMain() {
  uint8_t failed = 0;
  for (uint8_t k = 0; k < sizeof kNames / sizeof kNames[0]; ++k) {
    int16_t handle = CreateFile(kNames[k], kAttributeArchive);
    if (handle < 0)
      failed = static_cast<uint8_t>(failed | 1u << k);
    else
      Close(handle);
  }
  return failed;
}
