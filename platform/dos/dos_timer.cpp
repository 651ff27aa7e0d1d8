// Pauses measured on the timer's channel 0, which runs with divisor 65,536
// (18.2 Hz ticks) in mode 3, as the BIOS sets it, or in mode 2, as some
// programs leave it. Its counter is read directly: the BIOS tick count
// (55 ms) is too coarse for the 10 ms steps of the wipe, and INT 15h AH=86h
// is missing on PC/XT BIOSes and waits a millisecond longer than asked in
// DOSBox. In mode 3 the counter runs down by 2 per input clock through even
// values only and reloads twice per tick; in mode 2 it runs down by 1 and
// reloads once. So the distance between two reads taken less than 27 ms
// apart, modulo 65,536, is twice the clocks that passed until the counter
// is once seen odd, and the clocks themselves from then on.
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
  // Input clocks for ms milliseconds: 1,193.182 per millisecond.
  uint32_t clocks = static_cast<uint32_t>(ms) * 1193u + static_cast<uint32_t>(ms) * 182u / 1000u;
  // Counter steps so far: two per clock (mode 3) until an odd count shows
  // one per clock (mode 2).
  uint32_t steps = 0;
  uint16_t last = ReadChannel0();
  uint16_t perClock = (last & 1) != 0 ? 1 : 2;
  while (steps < clocks * perClock) {
    uint16_t now = ReadChannel0();
    steps += static_cast<uint16_t>(last - now);
    last = now;
    if ((now & 1) != 0) perClock = 1;
  }
}
