// Pauses measured on the timer's channel 0, which the BIOS runs in mode 3
// with divisor 65,536 (18.2 Hz ticks). Its counter is read directly: the
// BIOS tick count (55 ms) is too coarse for the 10 ms steps of the wipe,
// and INT 15h AH=86h is missing on PC/XT BIOSes and waits a millisecond
// longer than asked in DOSBox. In mode 3 the counter runs down by 2 per
// input clock and reloads twice per tick, so the distance between two
// reads taken less than 27 ms apart, modulo 65,536, is twice the clocks
// that passed.
#include "platform/console.h"

namespace {

// Latches channel 0 (command 00h to port 43h) and reads its count, low byte
// then high byte, from port 40h, with interrupts held off in between.
uint16_t ReadChannel0() {
  uint16_t count;
  asm volatile(
      "pushfl\n\t"
      "cli\n\t"
      "movb $0x00, %%al\n\t"
      "outb %%al, $0x43\n\t"
      "inb $0x40, %%al\n\t"
      "movb %%al, %%ah\n\t"
      "inb $0x40, %%al\n\t"
      "xchgb %%al, %%ah\n\t"
      "popfl"
      : "=a"(count) : : "cc");
  return count;
}

}  // namespace

void Pause(uint16_t ms) {
  // Counter steps for ms milliseconds: 2 x 1,193.182 per millisecond.
  uint32_t target = static_cast<uint32_t>(ms) * 2386u + static_cast<uint32_t>(ms) * 364u / 1000u;
  uint32_t elapsed = 0;
  uint16_t last = ReadChannel0();
  while (elapsed < target) {
    uint16_t now = ReadChannel0();
    elapsed += static_cast<uint16_t>(last - now);
    last = now;
  }
}
