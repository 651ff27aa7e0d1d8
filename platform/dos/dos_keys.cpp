// The keyboard through DOS. Each wait or poll first hands the console's
// cursor to the BIOS, so that the screen shows it where the console has it.
#include "platform/console.h"
#include "platform/dos/interrupt.h"
#include "platform/video.h"

namespace {

// INT 21h AH=07h direct character input without echo. In: nothing. Out:
// AL = character (0 then the scan code for an extended key). Waits; does
// not check for Ctrl-C, which arrives as 3.
uint8_t DosReadCharacter() {
  Registers r = CallRegisters(0x0700);
  DosInterrupt(&r);
  return static_cast<uint8_t>(r.ax);
}

// INT 21h AH=0Bh get input status. In: nothing. Out: AL = FFh when a
// character waits, 00h when none. Checks for Ctrl-C and Ctrl-Break, which
// end the program through INT 23h.
uint8_t DosInputStatus() {
  Registers r = CallRegisters(0x0B00);
  DosInterrupt(&r);
  return static_cast<uint8_t>(r.ax);
}

}  // namespace

int16_t ReadKey() {
  SyncCursor();
  return DosReadCharacter();
}

int16_t KeyWaiting() {
  SyncCursor();
  return DosInputStatus() != 0 ? 1 : 0;
}
