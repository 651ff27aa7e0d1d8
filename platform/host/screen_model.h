// Inspection of the host's emulated colour text memory and cursor.
#ifndef VEXA_PLATFORM_HOST_SCREEN_MODEL_H
#define VEXA_PLATFORM_HOST_SCREEN_MODEL_H

#include <cstdint>
#include <string>

namespace host {

// Cell at screen column 1..80, row 1..25: character low byte, attribute high.
uint16_t Cell(int column, int row);
inline uint8_t CharAt(int column, int row) { return Cell(column, row) & 0xFF; }
inline uint8_t AttrAt(int column, int row) { return Cell(column, row) >> 8; }
// Characters of columns from..to of a row, as bytes.
std::string RowText(int row, int from = 1, int to = 80);
// The hardware cursor (as of the last sync) and its shape (0 or 2).
int CursorColumn();
int CursorRow();
int CursorShapeNow();
// Blanks every cell in attribute and places the cursor.
void ResetScreen(uint8_t attribute, int column, int row);

// The capture of the screen as it stands (capture_file.h).
std::string CaptureBytes();

}  // namespace host

#endif
