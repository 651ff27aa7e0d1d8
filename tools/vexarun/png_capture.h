// Screen captures as pictures: the 80 x 25 text screen of a capture drawn
// as the VGA text mode shows it (cells of 9 x 16 pixels, 720 x 400 in all,
// the 16 colours of its palette) and written as PNG.
#ifndef VEXA_TOOLS_VEXARUN_PNG_CAPTURE_H
#define VEXA_TOOLS_VEXARUN_PNG_CAPTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexarun/console_font.h"

namespace vexarun {

enum { kCellWidth = 9, kCellHeight = 16, kPictureWidth = 80 * kCellWidth, kPictureHeight = 25 * kCellHeight };

// The VGA palette of the text mode, red, green, blue.
extern const uint8_t kVgaPalette[16][3];

// The picture of a capture (the 4,004 bytes of an NNNN.scr file) as
// palette indices, row by row. Attribute bits 0-3 are the foreground, 4-6
// the background, bit 7 blinks (drawn in its visible phase). The ninth
// pixel column repeats the eighth for the line-drawing codes C0h-DFh and is
// background otherwise. A shown cursor is the two scan lines 13 and 14 of
// its cell in the cell's foreground colour (the BIOS's underline cursor).
std::vector<uint8_t> RenderCapture(const std::string& capture, const CellFont& font);

// Writes the picture as a 4-bit palette PNG; false with the reason in why.
bool WritePng(const std::string& path, const std::vector<uint8_t>& pixels, std::string* why);

// Writes NNNN.png beside each NNNN.scr of dir, from 0001 on while they
// follow each other. Returns the number written, or -1 with the file and
// the fault in why.
int WritePngCaptures(const std::string& dir, const CellFont& font, std::string* why);

}  // namespace vexarun

#endif
