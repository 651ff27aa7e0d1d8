/*
 * Wires a front end's functions into the machine's hooks, runs it, and ends the screen on each way
 * out.
 */
#include "tools/vexarun/terminal_session.h"

#include <cstdio>

namespace vexarun {

int RunTerminalSession(host::Machine& machine, const std::vector<std::string>& args, const TerminalParts& parts) {
  host::Hooks& hooks = machine.hooks;
  hooks.readKey = parts.readKey;
  hooks.keyWaiting = parts.keyWaiting;
  hooks.screenChanged = parts.draw;
  hooks.beforeProgram = parts.endScreen;  // the program gets the terminal as it was
  hooks.onSound = parts.beep;
  int code;
  try {
    code = machine.Run(args);
  } catch (const Interrupted& stop) {
    // The screen ends first so that the message lands on the restored terminal.
    parts.endScreen();
    std::fprintf(stderr, "vexarun: interrupted\n");
    // SIGINT, 2, gives 130.
    return 128 + stop.signal;
  } catch (...) {
    parts.endScreen();
    throw;
  }
  parts.endScreen();
  return code;
}

}  // namespace vexarun
