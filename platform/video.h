// The platform half of the text console: the 80 x 25 cells of colour text
// memory and the hardware cursor. text_console.cpp builds the console's
// writing rules on these; only platform/ sees this header.
//
// A cell is the character in its low byte and the attribute in its high
// byte, as in colour text memory. Columns 1..80, rows 1..25.
#ifndef VEXA_PLATFORM_VIDEO_H
#define VEXA_PLATFORM_VIDEO_H

#include <stdint.h>

enum { kScreenColumns = 80, kScreenRows = 25 };

uint16_t ReadCell(int16_t column, int16_t row);
void WriteCell(int16_t column, int16_t row, uint16_t cell);
// Sounds the bell (byte 7 written to the console).
void SoundBell();

// The cursor as the system left it when the program started.
void ReadHardwareCursor(int16_t* column, int16_t* row);
void PlaceHardwareCursor(int16_t column, int16_t row);
void ShapeHardwareCursor(int16_t shape);

// Starts the console: window the whole screen, wrap advance 1, the cursor
// where the system left it, the attribute of the cell under it with bit 7
// cleared. Called once by the platform's start-up, before the program runs.
void StartConsole();
// Hands the console's cursor to the hardware cursor; called by the platform
// before it waits for a key, takes a capture or ends.
void SyncCursor();

#endif
