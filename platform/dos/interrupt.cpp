// The record of a BIOS or DOS call (interrupt.h); the call itself is in
// interrupt.S.
#include "platform/dos/interrupt.h"

Registers CallRegisters(uint16_t ax) {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  Registers r = {ax, 0, 0, 0, 0, 0, ds, 0};
  return r;
}
