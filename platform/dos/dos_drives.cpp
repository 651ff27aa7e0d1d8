// Drives, directories and free space through INT 21h.
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"

// INT 21h AH=36h get disk free space. In: DL = drive (0 current, 1 = A).
// Out: AX = sectors per cluster (FFFFh for an invalid drive), BX =
// available clusters, CX = bytes per sector, DX = total clusters. No carry.
void DiskFree(uint8_t drive, DiskSpace* space) {
  uint16_t ax = 0x3600, bx, cx, dx = drive;
  asm volatile("int $0x21" : "+a"(ax), "=b"(bx), "=c"(cx), "+d"(dx) : : "cc");
  space->sectorsPerCluster = ax;
  space->availableClusters = bx;
  space->bytesPerSector = cx;
  space->totalClusters = dx;
}

// INT 21h AH=19h get current drive. In: nothing. Out: AL = drive (0 = A).
int16_t CurrentDrive() {
  uint16_t ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return static_cast<int16_t>(ax & 0xFF);
}

// INT 21h AH=0Eh select drive. In: DL = drive (0 = A). Out: AL = number of
// drive letters. An invalid drive leaves the current one; no carry.
void SelectDrive(int16_t drive) {
  if (drive < 0 || drive > 25) return;
  uint16_t ax = 0x0E00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(drive) : "cc");
}

// INT 21h AH=3Bh change current directory. In: DS:DX = ASCIIZ path. Out: CF
// clear; CF set, AX = error code. Changes the directory of the path's drive
// and leaves the current drive.
int16_t ChangeDir(const char* path) {
  uint16_t ax = 0x3B00;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "d"(NearOffset(path)) : "memory");
  return carry ? -1 : 0;
}

// INT 21h AH=39h make directory. In: DS:DX = ASCIIZ path. Out: CF clear; CF
// set, AX = error code.
int16_t MakeDir(const char* path) {
  uint16_t ax = 0x3900;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "d"(NearOffset(path)) : "memory");
  return carry ? -1 : 0;
}
