// The host machine's colour text memory, 25 rows of 80 cells, and its
// hardware cursor.
#ifndef VEXA_PLATFORM_HOST_SCREEN_MODEL_H
#define VEXA_PLATFORM_HOST_SCREEN_MODEL_H

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace host {

class Screen {
 public:
  // Its size, for what shows it outside the platform.
  static constexpr int kColumns = kScreenColumns, kRows = kScreenRows;

  Screen() { Reset(0x07, 1, 1); }

  // Cell at screen column 1..80, row 1..25: character low byte, attribute
  // high; 0 off the screen.
  uint16_t Cell(int column, int row) const;
  uint8_t CharAt(int column, int row) const { return Cell(column, row) & 0xFF; }
  uint8_t AttrAt(int column, int row) const { return Cell(column, row) >> 8; }
  // Characters of columns from..to of a row, as bytes.
  std::string RowText(int row, int from = 1, int to = 80) const;
  // The hardware cursor (as of the last sync) and its shape (0 or 2).
  int CursorColumn() const { return cursorColumn_; }
  int CursorRow() const { return cursorRow_; }
  int CursorShape() const { return cursorShape_; }

  // Blanks every cell in attribute and places the cursor.
  void Reset(uint8_t attribute, int column, int row);
  // Writes a cell; a cell off the screen is ignored.
  void Write(int column, int row, uint16_t cell);
  void PlaceCursor(int column, int row);
  void ShapeCursor(int shape) { cursorShape_ = shape == 0 ? 0 : 2; }

  // The capture of the screen as it stands (capture_file.h).
  std::string CaptureBytes() const;

 private:
  uint16_t cells_[kScreenRows][kScreenColumns];
  int cursorColumn_ = 1, cursorRow_ = 1, cursorShape_ = 2;
};

}  // namespace host

#endif
