// The platform half of the console in real mode: colour text memory at
// B800:0000 and the cursor through the video BIOS (INT 10h, page 0).
#include "platform/dos/real_mode.h"
#include "platform/video.h"

namespace {

enum : uint16_t { kTextSegment = 0xB800 };
// Cursor start/end scan lines: bit 5 of the start line hides it; lines 6-7
// are the normal underline (the BIOS scales them on EGA and VGA).
enum : uint16_t { kShapeHidden = 0x2000, kShapeNormal = 0x0607 };

bool OnScreen(int16_t column, int16_t row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

uint16_t CellOffset(int16_t column, int16_t row) {
  return static_cast<uint16_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

// INT 10h AH=03h read cursor. In: BH = page. Out: DH = row, DL = column
// (0-based), CH/CL = cursor start/end line. No carry convention.
uint16_t BiosCursorPosition() {
  uint16_t ax = 0x0300, dx;
  asm volatile("int $0x10" : "+a"(ax), "=d"(dx) : "b"(0) : "cx", "cc");
  return dx;
}

// INT 10h AH=02h set cursor position. In: BH = page, DH = row, DL = column
// (0-based). Out: nothing.
void BiosSetCursorPosition(uint8_t row, uint8_t column) {
  uint16_t ax = 0x0200, dx = static_cast<uint16_t>(row << 8 | column);
  asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(dx) : "cc");
}

// INT 10h AH=01h set cursor shape. In: CH = start line (bit 5 hides the
// cursor), CL = end line. Out: nothing.
void BiosSetCursorShape(uint16_t shape) {
  uint16_t ax = 0x0100;
  asm volatile("int $0x10" : "+a"(ax) : "c"(shape) : "cc");
}

// INT 10h AH=0Eh teletype output. In: AL = character (7 sounds the bell and
// moves nothing), BH = page. Out: nothing.
void BiosTeletype(uint8_t character) {
  uint16_t ax = static_cast<uint16_t>(0x0E00 | character);
  asm volatile("int $0x10" : "+a"(ax) : "b"(0) : "cc");
}

}  // namespace

// Some BIOSes change AX in these calls, so every one declares it changed.
uint16_t ReadCell(int16_t column, int16_t row) {
  if (!OnScreen(column, row)) return 0;
  return PeekWord(kTextSegment, CellOffset(column, row));
}

void WriteCell(int16_t column, int16_t row, uint16_t cell) {
  if (OnScreen(column, row)) PokeWord(kTextSegment, CellOffset(column, row), cell);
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
  BiosSetCursorShape(shape == 0 ? kShapeHidden : kShapeNormal);
}
