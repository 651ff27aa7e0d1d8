#include "tools/vexarun/dosbox_process.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/common/child_process.h"
#include "tools/common/command_line.h"

namespace vexarun {
namespace {

const int kDefaultTimeoutSeconds = 120;
// How long DOSBox has to end on SIGTERM before it is killed.
const int kEndGraceMs = 2000;

// Ends DOSBox: SIGTERM, then SIGKILL when it has not ended in time.
void EndDosbox(pid_t pid, int pidFd) {
  kill(pid, SIGTERM);
  struct pollfd ended = {pidFd, POLLIN, 0};
  if (pidFd < 0 || poll(&ended, 1, kEndGraceMs) <= 0) kill(pid, SIGKILL);
}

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
  streams.errToOut = true;
  pid_t pid;
  int spawned = child_process::Start({dosbox, "-conf", folder + "/dosbox.conf", "-exit"},
                                     DosboxEnvironment(folder, headless), streams, &pid);
  if (spawned == ENOENT) return DosboxEnd::kNoProgram;
  if (spawned != 0) {
    *why = dosbox + ": cannot be started: " + std::strerror(spawned);
    return DosboxEnd::kFailed;
  }
  // Poll the process's descriptor, which becomes readable when it ends,
  // beside the stop signals' pipe. Without one (an old kernel), waitpid
  // below, which a stop signal interrupts.
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  DosboxEnd result = DosboxEnd::kRan;
  if (fd >= 0) {
    struct pollfd watch[2] = {{fd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    int ready;
    do {
      ready = poll(watch, 2, timeout < 0 ? -1 : timeout * 1000);
    } while (ready < 0 && errno == EINTR && !stop.Caught());
    if (stop.Caught() || (ready > 0 && (watch[1].revents & POLLIN))) {
      result = DosboxEnd::kStopped;
    } else if (ready <= 0 || !(watch[0].revents & POLLIN)) {
      result = DosboxEnd::kFailed;
      *why = "DOSBox did not finish within " + std::to_string(timeout) + " s";
    }
    if (result != DosboxEnd::kRan) EndDosbox(pid, fd);
    close(fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    if (stop.Caught() && result == DosboxEnd::kRan) {
      result = DosboxEnd::kStopped;
      EndDosbox(pid, -1);
    }
  if (result == DosboxEnd::kRan) {
    why->clear();
    if (WIFSIGNALED(status))
      *why = "DOSBox was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      *why = "DOSBox ended with exit code " + std::to_string(WEXITSTATUS(status));
  }
  return stop.Caught() ? DosboxEnd::kStopped : result;
}

bool TimeLimit(int* seconds, std::string* why) {
  const char* given = getenv("VEXA_DOSBOX_TIMEOUT");
  int64_t t = kDefaultTimeoutSeconds;
  if (given && !command_line::ParseNumber(given, 1, 86400, &t, why)) {
    *why = "VEXA_DOSBOX_TIMEOUT: " + *why;
    return false;
  }
  *seconds = static_cast<int>(t);
  return true;
}

}  // namespace vexarun
