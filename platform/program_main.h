// The entry of a program built on the platform: the DOS start-up calls it
// once the console is started (the whole screen as window, the cursor
// where the system left it), and the host machine's Run (host_machine.h)
// likewise, with the program's path as argv[0] and the words of its command
// tail behind it. Its result is the exit code. The installer's is
// installer/program_main.cpp; another program built from the DOS layer
// (the demo's configuration program) brings its own. C linkage, as main
// has: the host build names the entry to its linker.
#ifndef VEXA_PLATFORM_PROGRAM_MAIN_H
#define VEXA_PLATFORM_PROGRAM_MAIN_H

#include <stdint.h>

#include "format/product_block.h"

extern "C" {

int16_t ProgramMain(int16_t argc, const char* const* argv);

// The product texts block in the program's load image. The DOS loader
// brings it in with the image; the host machine copies it from the
// program's file before a run. Only the host build asks for it.
ProductTexts* ProgramTexts();

}

#endif
