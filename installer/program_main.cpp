// The installer as the program of the DOS build.
#include "platform/program_main.h"

#include "installer/install_run.h"

int16_t ProgramMain(int16_t argc, const char* const* argv) { return InstallRun(argc, argv); }
