/*
 * Solves x = step - y + 1 for each row, so step 104 writes just column 80 of row 25.
 */
#include "screen/wipe.h"

#include "platform/console.h"

void DiagonalWipe(int16_t character) {
  for (int16_t step = 1; step <= kWipeSteps; ++step) {
    for (int16_t y = 1; y <= 25; ++y) {
      int16_t x = static_cast<int16_t>(step - y + 1);
      if (x < 1 || x > 80) continue;
      MoveCursor(x, y);
      WriteChar(static_cast<uint8_t>(character & 0xFF));
    }
    Pause(kWipeStepMs);
  }
}
