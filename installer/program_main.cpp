// The installer as the program of the platform, on DOS and on the host.
#include "platform/program_main.h"

#include "installer/install_run.h"

int16_t ProgramMain(int16_t argc, const char* const* argv) { return InstallRun(argc, argv); }

ProductTexts* ProgramTexts() { return InstallerTexts(); }
