// The console's writing rules over the platform's cells and cursor: the
// window, the attribute, the cursor and the wrap advance. Shared by the host
// and the DOS build.
#include <stdarg.h>

#include "platform/console.h"
#include "platform/console_state.h"
#include "platform/video.h"

namespace {

uint16_t Blank() {
  ConsoleState& console = TheConsole();
  return static_cast<uint16_t>(0x20 | (console.attribute << 8));
}

void ScrollWindowUp() {
  ConsoleState& console = TheConsole();
  // Going from the top down reads each row before it is overwritten. In a window one row high this
  // loop does not run, and the row is simply blanked below.
  for (int16_t row = console.top; row < console.bottom; ++row)
    for (int16_t col = console.left; col <= console.right; ++col)
      WriteCell(col, row, ReadCell(col, static_cast<int16_t>(row + 1)));
  for (int16_t col = console.left; col <= console.right; ++col)
    WriteCell(col, console.bottom, Blank());
}

}  // namespace

void StartConsole() {
  ConsoleState& console = TheConsole();
  console.left = 1;
  console.top = 1;
  console.right = kScreenColumns;
  console.bottom = kScreenRows;
  console.wrapAdvance = 1;
  // The cursor has to be read first, because the attribute is then taken from the cell under it.
  ReadHardwareCursor(&console.x, &console.y);
  // The mask drops the top bit, which is blink in colour text mode: 0x87 becomes 0x07.
  console.attribute = static_cast<uint8_t>((ReadCell(console.x, console.y) >> 8) & 0x7F);
}

// Writing and MoveCursor change only the console's own x and y; the hardware cursor stays where it
// was until this is called.
void SyncCursor() {
  ConsoleState& console = TheConsole();
  PlaceHardwareCursor(console.x, console.y);
}

// A window that is off the screen or inside out is ignored, leaving the old window and cursor in
// place. An accepted one sends the cursor to its top left but clears nothing.
void SetWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  ConsoleState& console = TheConsole();
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows ||
      left > right || top > bottom)
    return;
  console.left = left;
  console.top = top;
  console.right = right;
  console.bottom = bottom;
  console.x = left;
  console.y = top;
}

void SetAttribute(uint8_t attribute) {
  ConsoleState& console = TheConsole();
  console.attribute = attribute;
}

void ClearWindow() {
  ConsoleState& console = TheConsole();
  for (int16_t row = console.top; row <= console.bottom; ++row)
    for (int16_t col = console.left; col <= console.right; ++col)
      WriteCell(col, row, Blank());
  console.x = console.left;
  console.y = console.top;
}

void MoveCursor(int16_t x, int16_t y) {
  ConsoleState& console = TheConsole();
  // x and y count from 1 within the window, while the console keeps screen positions: with left
  // 10, x 3 is column 12. CursorX and CursorY undo this.
  int16_t col = static_cast<int16_t>(console.left + x - 1);
  int16_t row = static_cast<int16_t>(console.top + y - 1);
  if (x < 1 || y < 1 || col > console.right || row > console.bottom) return;
  console.x = col;
  console.y = row;
}

int16_t CursorX() {
  ConsoleState& console = TheConsole();
  return static_cast<int16_t>(console.x - console.left + 1);
}
int16_t CursorY() {
  ConsoleState& console = TheConsole();
  return static_cast<int16_t>(console.y - console.top + 1);
}

void WriteChar(uint8_t c) {
  ConsoleState& console = TheConsole();
  // Control bytes; every other byte is a glyph.
  if (c == 7) {
    SoundBell();
  } else if (c == 8) {
    if (console.x > console.left) --console.x;
  } else if (c == 10) {
    ++console.y;
  } else if (c == 13) {
    console.x = console.left;
  } else {
    WriteCell(console.x, console.y, static_cast<uint16_t>(c | (console.attribute << 8)));
    // The wrap below follows at once, not at the next character. Writing the bottom right cell of
    // the window with a wrap advance of 1 therefore scrolls it.
    ++console.x;
  }
  // Past the right edge: back to the left, down by the wrap advance.
  if (console.x > console.right) {
    console.x = console.left;
    console.y = static_cast<int16_t>(console.y + console.wrapAdvance);
  }
  // Below the bottom: scroll, whatever the wrap advance.
  if (console.y > console.bottom) {
    // The window scrolls by one row however far y has passed the bottom, and y is then pulled
    // back.
    ScrollWindowUp();
    console.y = console.bottom;
  }
}

void WriteText(const char* text) {
  while (*text) WriteChar(static_cast<uint8_t>(*text++));
}

namespace {

void WriteDecimal(int32_t value) {
  // An int32_t has at most ten digits, and the sign is written separately, so twelve places are
  // enough.
  char digits[12];
  int16_t count = 0;
  // Negate digit by digit so that the most negative value needs no wider type.
  bool negative = value < 0;
  do {
    // The remainder takes the sign of value: -45 gives -5, stored as '5', then -4, stored as '4'.
    // Digits come out lowest first, so they are written backwards. The loop runs at least once, so
    // 0 prints as "0".
    int32_t digit = value % 10;
    digits[count++] = static_cast<char>('0' + (negative ? -digit : digit));
    value /= 10;
  } while (value != 0);
  if (negative) WriteChar('-');
  while (count > 0) WriteChar(static_cast<uint8_t>(digits[--count]));
}

}  // namespace

// Knows only %s and %ld. Any other '%' is written as it stands and takes no argument, so "%%"
// prints two percent signs.
void WriteFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      WriteText(va_arg(args, const char*));
      ++p;
    } else if (p[0] == '%' && p[1] == 'l' && p[2] == 'd') {
      // The argument must be passed as an int32_t; a long is wrong wherever the two differ in
      // size.
      WriteDecimal(va_arg(args, int32_t));
      p += 2;
    } else {
      WriteChar(static_cast<uint8_t>(*p));
    }
  }
  va_end(args);
}

void MoveRect(int16_t left, int16_t top, int16_t right, int16_t bottom,
              int16_t destLeft, int16_t destTop) {
  // One less than the number of columns, hence the inclusive loops below; a single cell has width
  // and height 0.
  int16_t width = static_cast<int16_t>(right - left);
  int16_t height = static_cast<int16_t>(bottom - top);
  // A move whose source or destination leaves the screen is dropped whole, not clipped. The limits
  // are the screen's, not the window's.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows ||
      width < 0 || height < 0 || destLeft < 1 || destTop < 1 ||
      destLeft + width > kScreenColumns || destTop + height > kScreenRows)
    return;
  // Copy away from the destination so that overlapping cells are read
  // before they are overwritten.
  bool up = destTop < top || (destTop == top && destLeft <= left);
  // Moving rows 1 to 5 down to row 2 makes up false, so row 5 goes to 6 first and row 1 to 2 last.
  // Moving right within the same rows likewise starts at the right edge.
  for (int16_t i = 0; i <= height; ++i) {
    int16_t dy = up ? i : static_cast<int16_t>(height - i);
    for (int16_t j = 0; j <= width; ++j) {
      int16_t dx = up ? j : static_cast<int16_t>(width - j);
      WriteCell(static_cast<int16_t>(destLeft + dx), static_cast<int16_t>(destTop + dy),
                ReadCell(static_cast<int16_t>(left + dx), static_cast<int16_t>(top + dy)));
    }
  }
}

// With 0 a wrapped line continues over the row it just filled. SetWindow leaves the value alone;
// StartConsole sets it back to 1.
void SetWrapAdvance(int16_t rows) {
  ConsoleState& console = TheConsole();
  console.wrapAdvance = rows;
}

void SetCursorShape(int16_t shape) {
  // Brings the hardware cursor to the writing position first, so that it does not appear where an
  // earlier sync left it.
  SyncCursor();
  ShapeHardwareCursor(shape);
}

// Does nothing: the console writes through WriteCell whatever the argument.
void SetDirectOutput(int16_t) {}
