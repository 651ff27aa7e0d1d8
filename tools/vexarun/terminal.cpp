// A plain terminal front end: keys from standard input, the screen printed
// when the installer waits. Replaced by the full-screen one.
#include "tools/vexarun/terminal.h"

#include <cstdio>

#include "platform/host/screen_model.h"

namespace vexarun {

int RunInTerminal(const std::vector<std::string>& args) {
  host::Hooks& hooks = host::CurrentHooks();
  hooks.readKey = [] {
    std::fputs(host::CaptureText().c_str(), stdout);
    std::fflush(stdout);
    int c = std::getchar();
    return c == EOF ? 27 : (c == '\n' ? 13 : c);
  };
  hooks.keyWaiting = [] { return false; };
  return host::RunInstaller(args);
}

}  // namespace vexarun
