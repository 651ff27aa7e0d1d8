// The command line of vexarun.
#ifndef VEXA_TOOLS_VEXARUN_OPTIONS_H
#define VEXA_TOOLS_VEXARUN_OPTIONS_H

#include <string>
#include <vector>

#include "platform/host/host_control.h"

namespace vexarun {

enum { kExitUsage = 64, kExitKeysRanOut = 65, kExitPictures = 74 };

struct Options {
  bool dosbox = false;
  std::string keysFile;
  std::string screensDir;
  bool png = false;                    // NNNN.png beside each capture
  std::vector<std::string> drives;     // "X=DIR"
  std::string start = "A:\\";
  std::vector<std::string> diskFree;   // "X=SPC,AVAIL,BPS,TOTAL"
  bool realTime = false;
  bool runHostPrograms = false;
  std::string installer;
  std::vector<std::string> args;       // after "--"
};

// Turns the options into a machine configuration; false with a message
// naming the option when one is malformed.
bool MakeConfig(const Options& options, host::Config* cfg, std::string* error);

}  // namespace vexarun

#endif
