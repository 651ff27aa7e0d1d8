// The platform half of the console in real mode: text memory at B800:0000
// (B000:0000 on a monochrome adapter) and the cursor through the video BIOS
// (INT 10h, page 0).
#include "platform/dos/dos_video.h"

#include "platform/console_state.h"
#include "platform/dos/interrupt.h"
#include "platform/dos/real_mode.h"
#include "platform/video.h"

// The console's state (console_state_inline.h).
ConsoleState gConsole;

namespace {

enum : uint16_t { kColourText = 0xB800, kMonochromeText = 0xB000 };
enum : uint8_t { kMonochromeMode = 7 };
// Cursor start/end scan lines: bit 5 of the start line hides it. The
// normal underline is lines 6-7 of the colour adapters' 8-line cells (the
// BIOS scales them on EGA and VGA) and lines 11-12 of the monochrome
// adapters' 14-line cells.
enum : uint16_t { kShapeHidden = 0x2000, kShapeColour = 0x0607, kShapeMonochrome = 0x0B0C };

// Set by StartVideo; the colour adapter's until then.
uint16_t textSegment = kColourText;
uint16_t normalShape = kShapeColour;

bool OnScreen(int16_t column, int16_t row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

uint16_t CellOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

// INT 10h AH=03h read cursor. In: BH = page. Out: DH = row, DL = column
// (0-based), CH/CL = cursor start/end line. No carry convention.
uint16_t BiosCursorPosition() {
  Registers r = CallRegisters(0x0300);
  VideoInterrupt(&r);
  return r.dx;
}

// INT 10h AH=02h set cursor position. In: BH = page, DH = row, DL = column
// (0-based). Out: nothing.
void BiosSetCursorPosition(uint8_t row, uint8_t column) {
  Registers r = CallRegisters(0x0200);
  r.dx = static_cast<uint16_t>(row << 8 | column);
  VideoInterrupt(&r);
}

// INT 10h AH=01h set cursor shape. In: CH = start line (bit 5 hides the
// cursor), CL = end line. Out: nothing.
void BiosSetCursorShape(uint16_t shape) {
  Registers r = CallRegisters(0x0100);
  r.cx = shape;
  VideoInterrupt(&r);
}

// INT 10h AH=0Eh teletype output. In: AL = character (7 sounds the bell and
// moves nothing), BH = page. Out: nothing.
void BiosTeletype(uint8_t character) {
  Registers r = CallRegisters(static_cast<uint16_t>(0x0E00 | character));
  VideoInterrupt(&r);
}

// INT 10h AH=0Fh get video mode. In: nothing. Out: AL = mode, AH = columns,
// BH = active page.
uint8_t BiosVideoMode() {
  Registers r = CallRegisters(0x0F00);
  VideoInterrupt(&r);
  return static_cast<uint8_t>(r.ax);
}

}  // namespace

void StartVideo() {
  bool monochrome = BiosVideoMode() == kMonochromeMode;
  textSegment = monochrome ? kMonochromeText : kColourText;
  normalShape = monochrome ? kShapeMonochrome : kShapeColour;
}

uint16_t ReadCell(int16_t column, int16_t row) {
  if (!OnScreen(column, row)) return 0;
  return PeekWord(textSegment, CellOffset(column, row));
}

void WriteCell(int16_t column, int16_t row, uint16_t cell) {
  if (OnScreen(column, row)) PokeWord(textSegment, CellOffset(column, row), cell);
}

void SoundBell() { BiosTeletype(7); }

void ReadHardwareCursor(int16_t* column, int16_t* row) {
  uint16_t dx = BiosCursorPosition();
  *column = static_cast<int16_t>((dx & 0xFF) + 1);
  *row = static_cast<int16_t>((dx >> 8) + 1);
  // A cursor off the 80 x 25 screen (another mode's leftovers) starts at
  // the nearest cell.
  if (*column > kScreenColumns) *column = kScreenColumns;
  if (*row > kScreenRows) *row = kScreenRows;
}

void PlaceHardwareCursor(int16_t column, int16_t row) {
  if (OnScreen(column, row))
    BiosSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void ShapeHardwareCursor(int16_t shape) {
  BiosSetCursorShape(shape == 0 ? uint16_t{kShapeHidden} : normalShape);
}
