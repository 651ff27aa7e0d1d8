// The installer's entry point.
#ifndef VEXA_INSTALLER_INSTALL_RUN_H
#define VEXA_INSTALLER_INSTALL_RUN_H

#include <stdint.h>

#include "format/product_block.h"

enum {
  kExitDone = 0,        // every end of the installer itself
  kExitArguments = 1,   // the command line held an argument
  kExitIncomplete = 4,  // some files could not be installed
};

// Runs the whole installation: argument check, screen frame, payload lookup,
// dialogue, copy phase, teardown, and the product's configuration program
// (CONFIG.EXE by default) when the user asks for it (which never returns
// when it starts). argv[0] is the program's own
// path and is counted in argc. Returns the exit code; an argument ends the
// process with kExitArguments from within.
int16_t InstallRun(int16_t argc, const char* const* argv);

// The product texts the installer shows: the block in its load image, which
// vexapack fills and which the host engine fills from the installer file
// before a run. Never null.
ProductTexts* InstallerTexts();

#endif
