// The host's colour text memory: 25 rows of 80 cells, each the character
// then the attribute, and the hardware cursor; the video services on it.
#include "platform/host/screen_model.h"

#include "platform/host/capture_file.h"
#include "platform/host/host_machine.h"

namespace host {
namespace {

// Columns and rows count from 1, so (80, 25) is the last cell. Cell and Write depend on this test
// before they subtract 1 to index cells_.
bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

}  // namespace

uint16_t Screen::Cell(int column, int row) const {
  return OnScreen(column, row) ? cells_[row - 1][column - 1] : 0;
}

std::string Screen::RowText(int row, int from, int to) const {
  std::string s;
  // A column off the screen adds a zero byte instead of shortening the text, so the length stays
  // to - from + 1; from past to gives an empty string.
  for (int c = from; c <= to; ++c) s += static_cast<char>(CharAt(c, row));
  return s;
}

void Screen::Reset(uint8_t attribute, int column, int row) {
  // The character is the low byte and the attribute the high one: attribute 0x07 fills the screen
  // with 0x0720.
  for (auto& line : cells_)
    for (auto& cell : line) cell = static_cast<uint16_t>(0x20 | (attribute << 8));
  cursorColumn_ = column;
  cursorRow_ = row;
  cursorShape_ = 2;
}

void Screen::Write(int column, int row, uint16_t cell) {
  if (OnScreen(column, row)) cells_[row - 1][column - 1] = cell;
}

// The position is stored unchecked, so it may lie off the screen; reading the cell there gives 0.
void Screen::PlaceCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

// The layout is 25 x 80 cells of two bytes, 4000 in all, then cursor column, row, shape and a zero
// byte: 4004 bytes. Splitting each cell by hand puts the character first whatever the host's byte
// order.
std::string Screen::CaptureBytes() const {
  std::string s;
  s.reserve(kCaptureBytes);
  for (auto& line : cells_)
    for (uint16_t cell : line) {
      s += static_cast<char>(cell & 0xFF);
      s += static_cast<char>(cell >> 8);
    }
  s += static_cast<char>(cursorColumn_);
  s += static_cast<char>(cursorRow_);
  s += static_cast<char>(cursorShape_);
  s += '\0';
  return s;
}

}  // namespace host

uint16_t ReadCell(int16_t column, int16_t row) { return host::Bound().screen.Cell(column, row); }

void WriteCell(int16_t column, int16_t row, uint16_t cell) { host::Bound().screen.Write(column, row, cell); }

void ReadHardwareCursor(int16_t* column, int16_t* row) {
  const host::Screen& screen = host::Bound().screen;
  *column = static_cast<int16_t>(screen.CursorColumn());
  *row = static_cast<int16_t>(screen.CursorRow());
}

void PlaceHardwareCursor(int16_t column, int16_t row) { host::Bound().screen.PlaceCursor(column, row); }

void ShapeHardwareCursor(int16_t shape) { host::Bound().screen.ShapeCursor(shape); }

void SoundBell() {
  host::Machine& m = host::Bound();
  // The bell is recorded even when no hook is set.
  m.Record(host::Event::kBell, 0);
  if (m.hooks.onSound) m.hooks.onSound();
}
