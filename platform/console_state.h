// The state of the text console's writing rules (text_console.cpp): one
// per machine. Where it lives is the platform's own: the build puts
// platform/dos/inline/ or platform/host/inline/ on the include path, whose
// console_state_inline.h defines TheConsole().
#ifndef VEXA_PLATFORM_CONSOLE_STATE_H
#define VEXA_PLATFORM_CONSOLE_STATE_H

#include <stdint.h>

struct ConsoleState {
  int16_t left, top, right, bottom;  // window, screen coordinates
  int16_t x, y;                      // cursor, screen coordinates
  uint8_t attribute;
  int16_t wrapAdvance;
};

#include "console_state_inline.h"

#endif
