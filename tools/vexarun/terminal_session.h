// What the terminal front ends of every host share: the stop request that
// unwinds a run, and the run between the screen's start and its end.
#ifndef VEXA_TOOLS_VEXARUN_TERMINAL_SESSION_H
#define VEXA_TOOLS_VEXARUN_TERMINAL_SESSION_H

#include <string>
#include <vector>

#include "platform/host/host_machine.h"

namespace vexarun {

// Thrown by a front end's key hooks when vexarun was asked to stop
// (Ctrl-C, a signal, the console closing); signal is the one that asked.
struct Interrupted {
  int signal;
};

// The front end's own parts of a session.
struct TerminalParts {
  int (*readKey)();     // blocks; 0..255
  bool (*keyWaiting)();
  void (*draw)();       // shows the machine's screen
  void (*endScreen)();  // gives the terminal back as it was; may be called again
  void (*beep)();
};

// Sets the machine's hooks to parts, runs the started machine with args and
// ends the screen however the run ends. Returns the installer's exit code,
// or 128 + the signal with "vexarun: interrupted" on stderr when the run
// was interrupted; any other exception passes on, the screen ended.
int RunTerminalSession(host::Machine& machine, const std::vector<std::string>& args, const TerminalParts& parts);

}  // namespace vexarun

#endif
