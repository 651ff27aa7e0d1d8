// The state of the emulated machine, which the whole host platform shares,
// and what it records.
#include "platform/host/host_state.h"

#include "platform/host/capture_file.h"
#include "platform/host/faults.h"
#include "platform/host/screen_model.h"
#include "platform/video.h"

namespace host {

Machine& M() {
  static Machine machine;
  return machine;
}

Faults& CurrentFaults() {
  static Faults faults;
  return faults;
}

Hooks& CurrentHooks() { return M().hooks; }

void Record(Event::Kind kind, uint16_t value) { M().events.push_back(Event{kind, value}); }

const std::vector<Event>& Events() { return M().events; }
int PollCount() { return static_cast<int>(M().polls); }
EndKind LastEnd() { return M().end; }
std::string StartedProgram() { return M().startedProgram; }
std::string RefusedProgram() { return M().refusedProgram; }

void TakeCapture() {
  SyncCursor();
  if (M().config.screensDir.empty()) return;
  WriteCaptureFiles(M().config.screensDir, ++M().captures, CaptureBytes());
}

}  // namespace host
