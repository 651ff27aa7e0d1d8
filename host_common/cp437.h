// CP437 glyphs as UTF-8, taken from the system's character conversion.
#ifndef VEXA_HOST_COMMON_CP437_H
#define VEXA_HOST_COMMON_CP437_H

#include <cstdint>
#include <string>

namespace host {

// The UTF-8 form of the glyph that colour text mode shows for byte c.
const std::string& Cp437Glyph(uint8_t c);
// The same glyph as one wide character.
wchar_t Cp437Wide(uint8_t c);
// The same glyph in ASCII for a terminal without Unicode: printable ASCII
// as it is, a letter for an accented letter, '?' for a glyph without a
// one-character look-alike.
char Cp437Ascii(uint8_t c);

}  // namespace host

#endif
