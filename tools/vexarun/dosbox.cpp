// Running the installer in DOSBox.
#include <cstdio>

#include "tools/vexarun/terminal.h"

namespace vexarun {

int RunInDosbox(const Options&, const host::Config&) {
  std::fprintf(stderr, "vexarun: --dosbox is not available in this build\n");
  return kExitUsage;
}

}  // namespace vexarun
