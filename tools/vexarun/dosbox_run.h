// Running an installer in DOSBox: the pieces behind vexarun --dosbox, also
// used by the DOS benchmarks.
#ifndef VEXA_TOOLS_VEXARUN_DOSBOX_RUN_H
#define VEXA_TOOLS_VEXARUN_DOSBOX_RUN_H

#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "tools/vexarun/options.h"

namespace vexarun {

enum {
  // DOSBox's own failures: not installed or cannot run here; no exit code
  // came back, or too slow.
  kExitNoDosbox = 69,
  kExitDosboxFailed = 70,
  // Emulated CPU speed: fixed, so that emulated time is repeatable.
  kDosboxCycles = 30000,
};

// Extra batch lines around the installer's run and a look at the helper's
// folder before it goes; "@:" in a line stands for that folder's drive.
struct DosboxExtras {
  std::vector<std::string> before;  // run before the key helper is loaded
  std::vector<std::string> after;   // run once the exit code is saved
  std::function<void(const std::string& folder)> inspect;
  // Configuration lines put before [autoexec], sections included
  // ("[dosbox]", "machine=hercules"): later lines win over ours.
  std::vector<std::string> settings;
  // When set, the installer's standard input comes from a file of these
  // bytes (INSTALL.EXE < file), and the helper leaves the keys to DOS.
  std::string input;
  // The helper changes every register that a BIOS or DOS call may change
  // (all but the call's outputs) on the way back from each call the
  // installer makes.
  bool clobberRegisters = false;
};

// Runs the installer of options in DOSBox as cfg says (drives, start
// directory, free space, keys, captures). Returns the installer's exit
// code, 65 when the key script ran out, or kExitUsage, kExitNoDosbox (also
// for an interactive run without a window and an installer too large for
// DOSBox to start), kExitDosboxFailed (also past the time limit, which
// only headless runs have), 128 + the signal when SIGINT, SIGTERM or
// SIGHUP stopped it, with a message on stderr. Its private folder is gone
// on every return.
int RunInDosbox(const Options& options, const host::Config& cfg, const DosboxExtras& extras = DosboxExtras());

}  // namespace vexarun

#endif
