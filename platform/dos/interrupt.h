// Calling the BIOS and DOS from platform/dos/ only. Code from g++ -m16 keeps
// live values in 32-bit registers, their high halves included, and in BP, SI,
// DI, FS and GS; a BIOS or DOS call may change any of them. So every call goes
// through one routine that saves all registers, loads the call's inputs from
// a record, and gives back what the call left in the record's registers; all
// the rest is as before the call.
#ifndef VEXA_PLATFORM_DOS_INTERRUPT_H
#define VEXA_PLATFORM_DOS_INTERRUPT_H

#include <stdint.h>

// The 16-bit registers of one call: inputs, then what the call returned.
// DS is always the data segment; es is an input only.
struct Registers {
  uint16_t ax, bx, cx, dx, si, di;
  uint16_t es;
  uint16_t flags;  // out: FLAGS after the call
};

enum : uint16_t { kCarryFlag = 0x0001 };

// INT 21h and INT 10h with regs as inputs; regs receives AX, BX, CX, DX, SI,
// DI and FLAGS after the call. Every other register, the full 32 bits of
// each, DS, ES, FS, GS and the direction and interrupt flags are kept.
// Written in assembly (interrupt.S): the pointer is on the stack.
extern "C" __attribute__((regparm(0))) void DosInterrupt(Registers* regs);
extern "C" __attribute__((regparm(0))) void VideoInterrupt(Registers* regs);

// A record for the call ax: every other register 0, ES the data segment.
// Out of line: filled in at each of the many call sites it costs more code.
Registers CallRegisters(uint16_t ax);

inline bool Carry(const Registers& r) { return (r.flags & kCarryFlag) != 0; }

#endif
