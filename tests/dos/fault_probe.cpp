// FAULTPRB.COM: the DOS build's handling of a disk fault, run in DOSBox
// with the real platform code under DISKERR.COM (which fails every write of
// B.TXT through INT 24h). Exit code: 10h plus the DiskFault LastDiskFault
// gave after the failed write (12h: write-protected), 20h when the write
// did not fail, 40h more when a plain failure (no such file) was taken for
// a disk fault, 80h when B.TXT could not be created at all.
#include <stdint.h>

#include "platform/dos/dos_handlers.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"

extern "C" uint8_t ProbeMain() {
  // A .COM program: its PSP is its code segment.
  asm("movw %%cs, %0" : "=r"(gPspSegment));
  TakeOverBreaksAndFaults();
  uint8_t result = 0x80;
  int16_t file = CreateFile("B.TXT", kAttributeArchive);
  if (file >= 0) {
    static const char kData[] = "abc";
    int16_t written = Write(file, kData, 3);
    result = written < 0 ? static_cast<uint8_t>(0x10 | static_cast<uint8_t>(LastDiskFault())) : 0x20;
    Close(file);
  }
  if (OpenRead("NONE.TXT") >= 0 || LastDiskFault() != DiskFault::kNone) result |= 0x40;
  GiveBackBreaksAndFaults();
  return result;
}

uint16_t gPspSegment;
