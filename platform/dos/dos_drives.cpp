// Drives, directories and free space through INT 21h.
#include "platform/dos/interrupt.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"

// INT 21h AH=36h get disk free space. In: DL = drive (0 current, 1 = A).
// Out: AX = sectors per cluster (FFFFh for an invalid drive), BX =
// available clusters, CX = bytes per sector, DX = total clusters. No carry.
void DiskFree(uint8_t drive, DiskSpace* space) {
  Registers r = CallRegisters(0x3600);
  r.dx = drive;
  DosInterrupt(&r);
  space->sectorsPerCluster = r.ax;
  space->availableClusters = r.bx;
  space->bytesPerSector = r.cx;
  space->totalClusters = r.dx;
}

// INT 21h AH=19h get current drive. In: nothing. Out: AL = drive (0 = A).
int16_t CurrentDrive() {
  Registers r = CallRegisters(0x1900);
  DosInterrupt(&r);
  return static_cast<int16_t>(r.ax & 0xFF);
}

// INT 21h AH=0Eh select drive. In: DL = drive (0 = A). Out: AL = number of
// drive letters. An invalid drive leaves the current one; no carry.
void SelectDrive(int16_t drive) {
  if (drive < 0 || drive > 25) return;
  Registers r = CallRegisters(0x0E00);
  r.dx = static_cast<uint16_t>(drive);
  DosInterrupt(&r);
}

namespace {

// A call that takes DS:DX = ASCIIZ path and answers with the carry flag.
int16_t PathCall(uint16_t ax, const char* path) {
  Registers r = CallRegisters(ax);
  r.dx = NearOffset(path);
  DosInterrupt(&r);
  return Carry(r) ? -1 : 0;
}

}  // namespace

// INT 21h AH=3Bh change current directory. In: DS:DX = ASCIIZ path. Out: CF
// clear; CF set, AX = error code. Changes the directory of the path's drive
// and leaves the current drive.
int16_t ChangeDir(const char* path) { return PathCall(0x3B00, path); }

// INT 21h AH=39h make directory. In: DS:DX = ASCIIZ path. Out: CF clear; CF
// set, AX = error code.
int16_t MakeDir(const char* path) { return PathCall(0x3900, path); }

// INT 21h AH=47h get current directory. In: DL = drive (0 current), DS:SI =
// buffer. Out: CF clear and the path from the root without its leading '\'
// (DOS fills at most 64 bytes, DOSBox up to 80); CF set, AX = error code.
int16_t CurrentDirLength() {
  char path[80];
  Registers r = CallRegisters(0x4700);
  r.si = NearOffset(path);
  DosInterrupt(&r);
  if (Carry(r)) return -1;
  int16_t n = 0;
  while (path[n] != '\0') ++n;
  return static_cast<int16_t>(n + 1);
}
