// An 8 x 16 console font in the order of code page 437, read from a Linux
// console font file (PSF 1 or 2, gzip-compressed or not).
#ifndef VEXA_TOOLS_VEXARUN_CONSOLE_FONT_H
#define VEXA_TOOLS_VEXARUN_CONSOLE_FONT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vexarun {

// The font the pictures use: Debian's console-data ships the IBM VGA font
// with its Unicode table under this name.
extern const char kDefaultConsoleFont[];

// One glyph per CP437 code: 16 rows from the top, bit 7 the leftmost pixel.
struct CellFont {
  uint8_t rows[256][16];
};

// Decodes a PSF font of 8 x 16 glyphs held in memory. Each CP437 code takes
// the glyph its Unicode character has in the font's table; a font without
// a table is taken as being in CP437 order. False with the reason in why
// for another format or size, a truncated file, or a CP437 character the
// table does not have.
bool ParseConsoleFont(const uint8_t* data, size_t size, CellFont* font, std::string* why);

// Reads (and gunzips) the font file, then parses it.
bool LoadConsoleFont(const std::string& path, CellFont* font, std::string* why);

}  // namespace vexarun

#endif
