// Turning the destination path into the current drive and directory,
// creating every missing directory on the way.
#ifndef VEXA_INSTALLER_DESTINATION_H
#define VEXA_INSTALLER_DESTINATION_H

#include <stdint.h>

enum {
  kDestinationOk = 0,
  kDestinationNoDrive = -1,      // the named drive did not become current
  kDestinationNoRoot = -2,       // the drive's root could not be entered
  kDestinationNotMade = -3,      // a component could neither be entered nor made
  kDestinationNotEntered = -4,   // a component was made but could not be entered
  kDestinationMalformed = -5,    // see below; nothing has changed
};

// Longest component a path may hold (the component buffer is one more).
enum { kMaxComponent = 65 };

// Makes path ("D:\DIR\SUB", "D:", "\DIR", "SUB\DIR", ...) the current drive
// and directory. A null or empty path changes nothing and gives 0.
//
// The whole path is checked first: a character of kForbiddenPathChars, a
// '/', two backslashes in a row, a colon anywhere but at index 1, a
// component of dots only (".", ".."), or a component longer than
// kMaxComponent gives kDestinationMalformed with nothing changed. Then the drive before the colon (any case) is selected and read
// back, a leading backslash enters the drive's root, and each component is
// entered, or made and entered, from the outermost inwards; only the
// backslash separates components, and a trailing one is ignored.
//
// What a failure leaves behind: kDestinationNoDrive, the drive DOS kept
// current; kDestinationNoRoot, the named drive current; kDestinationNotMade
// and kDestinationNotEntered, the named drive current, the last directory
// entered as its current directory, and every directory made so far kept.
int16_t PrepareDestination(const char* path);

// The validation PrepareDestination runs before it changes anything: false
// when path holds a character of kForbiddenPathChars, a '/', two
// backslashes in a row, a colon anywhere but at index 1, a component of
// dots only, or a component longer than 65 characters. Changes nothing.
bool IsWellFormedDestination(const char* path);

#endif
