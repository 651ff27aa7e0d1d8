// Ctrl-C, SIGTERM and SIGHUP (on Windows the console's Ctrl-C, Ctrl-Break
// and close) while vexarun waits for a program of its own (DOSBox): noted
// instead of ending vexarun at once, so that it can end the program and
// remove its private folder first.
#ifndef VEXA_TOOLS_VEXARUN_STOP_SIGNALS_H
#define VEXA_TOOLS_VEXARUN_STOP_SIGNALS_H

namespace vexarun {

// While one lives, the stop requests are caught (os::CatchStops); the
// earlier handling comes back when it goes. One at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal caught, or 0.
  int Caught() const;
};

}  // namespace vexarun

#endif
