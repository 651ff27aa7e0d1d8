/*
 * Turns three signals into a pipe that can be polled and a stored signal number. The pipe is made
 * before the handlers are installed and closed after the old ones return, so Note finds it open or
 * set to -1.
 */
#include "tools/vexarun/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

namespace vexarun {
namespace {

const int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
int stopPipe[2] = {-1, -1};
volatile sig_atomic_t caught = 0;

void Note(int signal) {
  if (!caught) caught = signal;
  if (stopPipe[1] >= 0) {
    // The pipe does not block: when it is full the byte is dropped, and Fd() is readable anyway.
    ssize_t ignored = write(stopPipe[1], "", 1);
    (void)ignored;
  }
}

}  // namespace

StopSignals::StopSignals() {
  caught = 0;
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
  struct sigaction note = {};
  note.sa_handler = Note;
  sigemptyset(&note.sa_mask);
  // No SA_RESTART: a wait in progress returns with EINTR.
  note.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &note, &old_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
  for (int& fd : stopPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int StopSignals::Fd() const { return stopPipe[0]; }
int StopSignals::Caught() const { return caught; }

}  // namespace vexarun
