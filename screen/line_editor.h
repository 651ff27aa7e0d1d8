// The one-line editor of the destination directory.
#ifndef VEXA_SCREEN_LINE_EDITOR_H
#define VEXA_SCREEN_LINE_EDITOR_H

#include <stdint.h>

// Edits the NUL-terminated text in place in a field of width cells at
// window position (column, row), drawn in the current attribute. The
// buffer holds at least width + 1 bytes, or the text's length + 1 if that
// is more. Insertion only: Home, End, Left and Right move the cursor,
// Delete and Backspace remove a character, Enter and Esc end the editing;
// no other extended key does anything. A character is refused with a beep
// (300 Hz for 20 ms) when it is a blank or a control code, one of
// kForbiddenPathChars, or the text already holds width characters; a
// letter is stored as its capital.
//
// The field is redrawn after every key but Enter and Esc, and the normal
// cursor is shown only while a key is awaited. A text longer than the field
// is kept whole and its first width characters shown; while the cursor
// lies beyond the field it is shown in the cell just behind the field.
//
// How the editing ended: with Enter or with Esc (the values are the keys'
// codes, 13 and 27).
enum class EditEnd : int16_t { kEnter = 13, kEsc = 27 };

// Returns the key that ended the editing; the buffer then holds the edited
// text, terminated at its length, and the cursor is hidden.
EditEnd EditField(int16_t column, int16_t row, char* text, int16_t width);

#endif
