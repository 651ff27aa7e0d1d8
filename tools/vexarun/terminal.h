// vexarun in a terminal: the installer's screen and keyboard.
#ifndef VEXA_TOOLS_VEXARUN_TERMINAL_H
#define VEXA_TOOLS_VEXARUN_TERMINAL_H

#include <string>
#include <vector>

#include "platform/host/host_machine.h"

namespace vexarun {

// Runs the started machine with the terminal as screen and keyboard.
// Returns the installer's exit code, or kExitUsage when the terminal cannot
// show 80 x 25.
int RunInTerminal(host::Machine& machine, const std::vector<std::string>& args);

}  // namespace vexarun

#endif
