// The text console: an 80 x 25 colour text screen with CP437 glyphs and the
// keyboard. Declared once; platform/host/ and platform/dos/ each define the
// platform half (video cells, keys, tone, timing), while text_console.cpp
// holds the writing rules shared by both.
//
// Coordinates are 1-based. Window and rectangle operations take screen
// columns 1..80 and rows 1..25; cursor positions are relative to the current
// window, whose upper left corner is (1, 1).
#ifndef VEXA_PLATFORM_CONSOLE_H
#define VEXA_PLATFORM_CONSOLE_H

#include <stdint.h>

// Sets the window unless it leaves the screen or is inverted (then nothing
// changes). On success the cursor goes to the window's upper left corner.
void SetWindow(int16_t left, int16_t top, int16_t right, int16_t bottom);

// Attribute for all later writes and blanks: bits 0-3 foreground, 4-6
// background, 7 blink.
void SetAttribute(uint8_t attribute);

// Fills the window with blanks in the current attribute; cursor to (1, 1).
void ClearWindow();

// Places the cursor at window position (x, y); a target outside the window
// is ignored.
void MoveCursor(int16_t x, int16_t y);
int16_t CursorX();
int16_t CursorY();

// Write at the cursor. Byte 7 beeps, 8 moves left unless at the left edge,
// 10 moves down, 13 returns to the left edge; every other byte is drawn in
// the current attribute and advances the cursor. Passing the right edge
// returns to the left edge and moves down by the wrap advance; passing the
// bottom scrolls the window up one row.
void WriteChar(uint8_t c);
void WriteText(const char* text);
// Formats "%s" (a string) and "%ld" (a signed 32-bit number, passed as
// int32_t); any other character is written as it stands.
void WriteFormatted(const char* format, ...);

// Copies the cells of screen rectangle (left, top)-(right, bottom) so that
// its upper left lands at (destLeft, destTop); overlapping rectangles copy
// correctly. Nothing happens if either rectangle leaves the screen.
void MoveRect(int16_t left, int16_t top, int16_t right, int16_t bottom,
              int16_t destLeft, int16_t destTop);

enum { kCursorHidden = 0, kCursorNormal = 2 };
void SetCursorShape(int16_t shape);

// Waits for a key, without echo. Returns 0..255; an extended key gives 0,
// then its scan code on the next call.
int16_t ReadKey();
// Non-zero while a key waits. A pending Ctrl-C or Ctrl-Break is taken: it
// ends the program by the system's break handling, or, once the program
// has taken that over (TakeOverBreaksAndFaults), TakeBreak reports it.
int16_t KeyWaiting();

// Speaker tone of hz Hz (below 19 Hz ignored); ToneOff stops it.
void Tone(uint16_t hz);
void ToneOff();
// Waits ms milliseconds.
void Pause(uint16_t ms);

// Rows moved down when a write passes the right edge (1 at start).
void SetWrapAdvance(int16_t rows);
// Direct video output; on at start, no visible effect.
void SetDirectOutput(int16_t on);

#endif
