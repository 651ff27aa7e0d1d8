// The diagonal wipe that lays the backdrop and clears the screen.
#ifndef VEXA_SCREEN_WIPE_H
#define VEXA_SCREEN_WIPE_H

#include <stdint.h>

enum { kWipeSteps = 104, kWipeStepMs = 10 };

// Fills every cell of the fixed 80 x 25 area with the low byte of character
// in the current attribute, as a diagonal front from the upper left to the
// lower right: cell (x, y) in step x + y - 1 of 104, with a 10 ms pause
// after each step. Expects the whole screen as window and a wrap advance of
// 0; leaves the cursor at column 1 of row 25 and sets nothing else.
void DiagonalWipe(int16_t character);

#endif
