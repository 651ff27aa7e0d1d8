// DOSBox as a process of vexarun: started with the private folder's
// configuration, its output into the folder's dosbox.log, waited for
// within a time limit, and ended when the limit passes or a stop signal
// comes.
#ifndef VEXA_TOOLS_VEXARUN_DOSBOX_PROCESS_H
#define VEXA_TOOLS_VEXARUN_DOSBOX_PROCESS_H

#include <string>
#include <vector>

#include "tools/vexarun/stop_signals.h"

namespace vexarun {

enum class DosboxEnd : int {
  kRan,        // it ended by itself
  kNoProgram,  // there is no such program
  kFailed,     // it could not start, or was ended at the time limit
  kStopped,    // one of the stop signals came first
};

// The environment changes for DOSBox: HOME in the private folder (DOSBox
// writes its default settings there) and, headless, SDL without a window
// or sound.
std::vector<std::string> DosboxEnvironment(const std::string& folder, bool headless);

// Runs dosbox (a path, or a name searched on PATH) as "dosbox -conf
// FOLDER/dosbox.conf -exit" to its end, for at most timeout seconds (-1:
// no limit). With kFailed the reason is in why; with kRan why says how
// DOSBox ended when that was not with exit code 0 (a signal, another
// code), else it is empty. DOSBox has ended, and been waited for, whatever
// the result.
DosboxEnd RunDosbox(const std::string& dosbox, const std::string& folder, bool headless, int timeout,
                    const StopSignals& stop, std::string* why);

// The time limit of a headless run in seconds: VEXA_DOSBOX_TIMEOUT, or 120.
// False with the reason when it holds no number of seconds from 1 to
// 86400 (a limit that silently became another would stop runs the user
// meant to let finish).
bool TimeLimit(int* seconds, std::string* why);

}  // namespace vexarun

#endif
