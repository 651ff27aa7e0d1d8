// The front ends of vexarun beyond the headless host run.
#ifndef VEXA_TOOLS_VEXARUN_TERMINAL_H
#define VEXA_TOOLS_VEXARUN_TERMINAL_H

#include <string>
#include <vector>

#include "platform/host/host_machine.h"
#include "tools/vexarun/options.h"

namespace vexarun {

// Runs the started machine with the terminal as screen and keyboard.
// Returns the installer's exit code, or kExitUsage when the terminal cannot
// show 80 x 25.
int RunInTerminal(host::Machine& machine, const std::vector<std::string>& args);

// Runs the installer in DOSBox with the same options; returns its exit code.
int RunInDosbox(const Options& options, const host::Config& cfg);

}  // namespace vexarun

#endif
