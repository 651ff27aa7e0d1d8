// File services through INT 21h. Every call returns with CF set and an error
// code in AX on failure, which becomes -1 here.
#include "platform/dos/interrupt.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"

namespace {

// The result of a call that gives a 16-bit value in AX, or -1 when CF is set.
int16_t Result(const Registers& r) { return Carry(r) ? -1 : static_cast<int16_t>(r.ax); }

// INT 21h AH=3Fh read from file and AH=40h write to file. In: BX =
// handle, CX = count, DS:DX = buffer. Out: CF clear, AX = bytes moved (0 at
// the end of the file; fewer written when the disk is full); CF set, AX =
// error code.
int16_t Transfer(uint16_t ax, int16_t handle, const void* buffer, uint16_t count) {
  Registers r = CallRegisters(ax);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = count;
  r.dx = NearOffset(buffer);
  DosInterrupt(&r);
  return Result(r);
}

}  // namespace

// INT 21h AH=3Dh open existing file. In: AL = access and sharing mode (00h
// read-only, compatibility), DS:DX = ASCIIZ path. Out: CF clear, AX =
// handle; CF set, AX = error code. DOS handles are always binary.
int16_t OpenRead(const char* path) {
  Registers r = CallRegisters(0x3D00);
  r.dx = NearOffset(path);
  DosInterrupt(&r);
  return Result(r);
}

int16_t Read(int16_t handle, void* buffer, uint16_t count) { return Transfer(0x3F00, handle, buffer, count); }

// A count of 0 would cut the file at its position, so it is answered here
// without DOS.
int16_t Write(int16_t handle, const void* buffer, uint16_t count) {
  if (count == 0) return 0;
  return Transfer(0x4000, handle, buffer, count);
}

// INT 21h AH=42h move file pointer. In: AL = origin (0 start, 1 position,
// 2 end), BX = handle, CX:DX = signed offset. Out: CF clear, DX:AX = new
// position; CF set, AX = error code.
int32_t Seek(int16_t handle, int32_t offset, int16_t from) {
  if (from < kSeekStart || from > kSeekEnd) return -1;
  Registers r = CallRegisters(static_cast<uint16_t>(0x4200 | from));
  r.bx = static_cast<uint16_t>(handle);
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  DosInterrupt(&r);
  if (Carry(r)) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int32_t Tell(int16_t handle) { return Seek(handle, 0, kSeekCurrent); }

// DOS tells a handle's length only by moving its pointer to the end (AH=42h,
// AL=2), so the pointer is put back where it stood. It goes to the last
// byte rather than past it (a file of none ends at 0): a file on a DOSBox
// disk image whose pointer went to an end on a 512-byte boundary and back
// reads on from the wrong place, the bytes before it in its sector again.
int32_t FileSize(int16_t handle) {
  int32_t here = Tell(handle);
  if (here < 0) return -1;
  int32_t last = Seek(handle, -1, kSeekEnd);
  int32_t end = last >= 0 ? last + 1 : Seek(handle, 0, kSeekEnd);
  if (Seek(handle, here, kSeekStart) != here) return -1;
  return end;
}

namespace {

// INT 21h AX=4400h get device information. In: BX = handle. Out: CF clear,
// DX = information word, bit 7 set for a character device; CF set, AX =
// error code.
bool IsDevice(int16_t handle) {
  Registers r = CallRegisters(0x4400);
  r.bx = static_cast<uint16_t>(handle);
  DosInterrupt(&r);
  return !Carry(r) && (r.dx & 0x80) != 0;
}

}  // namespace

// INT 21h AH=3Ch create or truncate file. In: CX = attribute, DS:DX =
// ASCIIZ name. Out: CF clear, AX = handle open for reading and writing; CF
// set, AX = error code (a read-only file or a directory of that name). DOS
// opens a device instead when the name, its extension aside, is a loaded
// driver's: that handle is closed unwritten and the create fails.
int16_t CreateFile(const char* name, uint16_t attribute) {
  Registers r = CallRegisters(0x3C00);
  r.cx = attribute;
  r.dx = NearOffset(name);
  DosInterrupt(&r);
  int16_t handle = Result(r);
  if (handle >= 0 && IsDevice(handle)) {
    Close(handle);
    return -1;
  }
  return handle;
}

// INT 21h AX=5701h set file date and time. In: BX = handle, CX = time, DX =
// date. Out: CF clear; CF set, AX = error code. Kept when the file closes.
int16_t SetFileTime(int16_t handle, uint16_t time, uint16_t date) {
  Registers r = CallRegisters(0x5701);
  r.bx = static_cast<uint16_t>(handle);
  r.cx = time;
  r.dx = date;
  DosInterrupt(&r);
  return Carry(r) ? -1 : 0;
}

// INT 21h AH=3Eh close file. In: BX = handle. Out: CF clear; CF set, AX =
// error code.
int16_t Close(int16_t handle) {
  Registers r = CallRegisters(0x3E00);
  r.bx = static_cast<uint16_t>(handle);
  DosInterrupt(&r);
  return Carry(r) ? -1 : 0;
}

// INT 21h AH=41h delete file. In: DS:DX = ASCIIZ name. Out: CF clear; CF
// set, AX = error code.
int16_t DeleteFile(const char* name) {
  Registers r = CallRegisters(0x4100);
  r.dx = NearOffset(name);
  DosInterrupt(&r);
  return Carry(r) ? -1 : 0;
}
