// Ctrl-C, SIGTERM and SIGHUP while vexarun waits for a program of its own
// (DOSBox): noted instead of ending vexarun at once, so that it can end the
// program and remove its private folder first.
#ifndef VEXA_TOOLS_VEXARUN_STOP_SIGNALS_H
#define VEXA_TOOLS_VEXARUN_STOP_SIGNALS_H

#include <signal.h>

namespace vexarun {

// While one lives, the three signals are caught: each makes Fd() readable
// and sets Caught(). The earlier handlers come back when it goes. One at a
// time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable once a signal came (for poll); -1 when no pipe could be made.
  int Fd() const;
  // The first signal caught, or 0.
  int Caught() const;

 private:
  struct sigaction old_[3];
};

}  // namespace vexarun

#endif
