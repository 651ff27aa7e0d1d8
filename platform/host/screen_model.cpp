// The host's colour text memory: 25 rows of 80 cells, each the character
// then the attribute, and the hardware cursor.
#include "platform/host/screen_model.h"

#include "platform/host/capture_file.h"
#include "platform/host/host_state.h"
#include "platform/video.h"

namespace host {
namespace {

uint16_t cells[kScreenRows][kScreenColumns];
int cursorColumn = 1, cursorRow = 1, cursorShape = 2;

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

}  // namespace

uint16_t Cell(int column, int row) {
  return OnScreen(column, row) ? cells[row - 1][column - 1] : 0;
}

std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(CharAt(c, row));
  return s;
}

int CursorColumn() { return cursorColumn; }
int CursorRow() { return cursorRow; }
int CursorShapeNow() { return cursorShape; }

void ResetScreen(uint8_t attribute, int column, int row) {
  for (auto& line : cells)
    for (auto& cell : line) cell = static_cast<uint16_t>(0x20 | (attribute << 8));
  cursorColumn = column;
  cursorRow = row;
  cursorShape = 2;
}

std::string CaptureBytes() {
  std::string s;
  s.reserve(kCaptureBytes);
  for (auto& line : cells)
    for (uint16_t cell : line) {
      s += static_cast<char>(cell & 0xFF);
      s += static_cast<char>(cell >> 8);
    }
  s += static_cast<char>(cursorColumn);
  s += static_cast<char>(cursorRow);
  s += static_cast<char>(cursorShape);
  s += '\0';
  return s;
}

}  // namespace host

uint16_t ReadCell(int16_t column, int16_t row) { return host::Cell(column, row); }

void WriteCell(int16_t column, int16_t row, uint16_t cell) {
  if (host::OnScreen(column, row)) host::cells[row - 1][column - 1] = cell;
}

void ReadHardwareCursor(int16_t* column, int16_t* row) {
  *column = static_cast<int16_t>(host::cursorColumn);
  *row = static_cast<int16_t>(host::cursorRow);
}

void PlaceHardwareCursor(int16_t column, int16_t row) {
  host::cursorColumn = column;
  host::cursorRow = row;
}

void ShapeHardwareCursor(int16_t shape) { host::cursorShape = shape == 0 ? 0 : 2; }

void SoundBell() {
  host::Record(host::Event::kBell, 0);
  if (host::CurrentHooks().onSound) host::CurrentHooks().onSound();
}
