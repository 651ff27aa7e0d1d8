// Splitting a DOS command tail into arguments.
#ifndef VEXA_PLATFORM_COMMAND_TAIL_H
#define VEXA_PLATFORM_COMMAND_TAIL_H

#include <stdint.h>

// Splits tail in place at blanks and tabs: each argument is NUL-terminated
// inside tail and its start stored in args[1..]; args[0] is left for the
// program path. At most maxArgs entries are filled in all. Returns the
// argument count, the program path included, so a tail of blanks alone
// gives 1.
int16_t SplitCommandTail(char* tail, const char** args, int16_t maxArgs);

#endif
