/*
 * Starts the DOSBox child, waits for it and turns its end into a DosboxEnd with a reason.
 * RunDosbox goes through start, timed wait, forced end if needed and reap, in that order. Its
 * caller settles the limit beforehand, through TimeLimit when keys are scripted.
 */
#include "tools/vexarun/dosbox_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/common/child_process.h"
#include "tools/common/command_line.h"

namespace vexarun {
namespace {

const int kDefaultTimeoutSeconds = 120;
// How long DOSBox has to end on SIGTERM before it is killed.
const int kEndGraceMs = 2000;

}  // namespace

std::vector<std::string> DosboxEnvironment(const std::string& folder, bool headless) {
  std::vector<std::string> changes = {"HOME=" + folder};
  if (headless) {
    changes.push_back("SDL_VIDEODRIVER=dummy");
    changes.push_back("SDL_AUDIODRIVER=dummy");
  }
  return changes;
}

DosboxEnd RunDosbox(const std::string& dosbox, const std::string& folder, bool headless, int timeout,
                    const StopSignals& stop, std::string* why) {
  child_process::Streams streams;
  streams.in.clear();
  streams.out = folder + "/dosbox.log";
  // One log takes both streams, so RunInDosbox finds "Exit to error:" whichever one carried it.
  streams.errToOut = true;
  os::ChildId child;
  int spawned = child_process::Start({dosbox, "-conf", folder + "/dosbox.conf", "-exit"},
                                     DosboxEnvironment(folder, headless), streams, &child);
  // why stays untouched here; the caller words this case itself.
  if (spawned == ENOENT) return DosboxEnd::kNoProgram;
  if (spawned != 0) {
    *why = dosbox + ": cannot be started: " + std::strerror(spawned);
    return DosboxEnd::kFailed;
  }
  DosboxEnd result = DosboxEnd::kRan;
  // Seconds become milliseconds: 120 gives 120000, and TimeLimit's top of 86400 gives 86400000,
  // which still fits a 32-bit int.
  os::ChildWait waited = os::AwaitChild(child, timeout < 0 ? -1 : timeout * 1000);
  if (waited == os::ChildWait::kStopped) {
    result = DosboxEnd::kStopped;
  } else if (waited == os::ChildWait::kTimedOut) {
    result = DosboxEnd::kFailed;
    *why = "DOSBox did not finish within " + std::to_string(timeout) + " s";
  }
  if (result != DosboxEnd::kRan) os::EndChild(child, kEndGraceMs);
  os::ChildExit end = os::ReapChild(child);
  if (result == DosboxEnd::kRan) {
    // Text left from before would otherwise read as the way DOSBox ended.
    why->clear();
    if (end.signal)
      *why = "DOSBox was ended by signal " + std::to_string(end.signal) + " (" + end.signalName + ")";
    else if (end.code != 0)
      *why = "DOSBox ended with exit code " + std::to_string(end.code);
  }
  // A signal caught after the wait still wins over kRan or kFailed.
  return stop.Caught() ? DosboxEnd::kStopped : result;
}

bool TimeLimit(int* seconds, std::string* why) {
  const char* given = std::getenv("VEXA_DOSBOX_TIMEOUT");
  int64_t t = kDefaultTimeoutSeconds;
  // An unset variable skips the parser and keeps the default; on failure *seconds is not written.
  if (given && !command_line::ParseNumber(given, 1, 86400, &t, why)) {
    *why = "VEXA_DOSBOX_TIMEOUT: " + *why;
    return false;
  }
  *seconds = static_cast<int>(t);
  return true;
}

}  // namespace vexarun
