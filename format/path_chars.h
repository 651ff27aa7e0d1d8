// The characters a destination path may hold, shared by the line editor
// (which refuses them as they are typed) and the destination preparation
// (which refuses a path that holds one).
#ifndef VEXA_FORMAT_PATH_CHARS_H
#define VEXA_FORMAT_PATH_CHARS_H

#include <stdint.h>

// The ten characters no destination path may contain.
extern const char kForbiddenPathChars[];

// True when c is one of kForbiddenPathChars (NUL is not).
bool IsForbiddenPathChar(uint8_t c);


#endif
