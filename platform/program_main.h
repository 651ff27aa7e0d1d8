// The entry of a program built on the DOS layer: the platform's start-up
// calls it once the console is started (the whole screen as window, the
// cursor where the system left it), with the program's path as argv[0] and
// the words of its command tail behind it. Its result is the exit code. The
// installer's is installer/program_main.cpp; another program built from
// the DOS layer (the demo's configuration program) brings its own.
#ifndef VEXA_PLATFORM_PROGRAM_MAIN_H
#define VEXA_PLATFORM_PROGRAM_MAIN_H

#include <stdint.h>

int16_t ProgramMain(int16_t argc, const char* const* argv);

#endif
