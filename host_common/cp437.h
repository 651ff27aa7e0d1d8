// Code page 437 both ways: the glyphs that colour text mode shows for its
// bytes (one built-in table, the same on every host), and the byte of a
// character typed or written as text.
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

// The byte of character ch: ASCII (below 128) as it is, any other the byte
// from 127 up whose glyph it is; -1 when code page 437 has none.
int Cp437FromChar(wchar_t ch);
// The byte of the UTF-8 character at utf8[*at], as Cp437FromChar gives
// it, and *at moved past the character; -1, *at unchanged, when no whole
// UTF-8 character starts there or code page 437 has none.
int Cp437FromUtf8(const std::string& utf8, size_t* at);

}  // namespace host

#endif
