// Turning the destination path into the current drive and directory,
// creating every missing directory on the way.
#ifndef VEXA_INSTALLER_DESTINATION_H
#define VEXA_INSTALLER_DESTINATION_H

#include <stdint.h>

enum class DestinationResult : int16_t {
  kOk = 0,
  kNoDrive = -1,      // the named drive did not become current
  kNoRoot = -2,       // the drive's root could not be entered
  kNotMade = -3,      // a component could neither be entered nor made
  kNotEntered = -4,   // a component was made but could not be entered
  kMalformed = -5,    // see below; nothing has changed
};

// Longest component a path may hold (the component buffer is one more).
enum { kMaxComponent = 65 };

// Makes path ("D:\DIR\SUB", "D:", "\DIR", "SUB\DIR", ...) the current drive
// and directory. A null or empty path changes nothing and gives 0.
//
// The whole path is checked first: a character of kForbiddenPathChars, a
// '/', two backslashes in a row, a colon anywhere but at index 1, a
// component of dots only (".", ".."), or a component longer than
// kMaxComponent makes it malformed, with nothing changed. Then the drive
// before the colon (any case) is selected and read back, a leading
// backslash enters the drive's root, and each component is entered, or made
// and entered, from the outermost inwards; only the backslash separates
// components, and a trailing one is ignored.
//
// What a failure leaves behind: with no such drive, the drive DOS kept
// current; with no way into the root, the named drive current; with a
// directory that could not be made or entered, the named drive current, the
// last directory entered as its current directory, and every directory made
// so far kept.
DestinationResult PrepareDestination(const char* path);

// The validation PrepareDestination runs before it changes anything: false
// when path holds a character of kForbiddenPathChars, a '/', two
// backslashes in a row, a colon anywhere but at index 1, a component of
// dots only, or a component longer than 65 characters. Changes nothing.
bool IsWellFormedDestination(const char* path);

#endif
