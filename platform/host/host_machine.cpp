// The bound machine and what it records.
#include "platform/host/host_machine.h"

#include <cstdlib>

#include "platform/host/capture_file.h"
#include "platform/video.h"

namespace host {
namespace {

Machine* bound = nullptr;

}  // namespace

Binding::Binding(Machine& machine) : previous_(bound) { bound = &machine; }
Binding::~Binding() { bound = previous_; }

Machine* BoundOrNull() { return bound; }

Machine& Bound() {
  if (!bound) {
    std::fprintf(stderr, "host: a DOS service was called with no machine bound\n");
    std::abort();
  }
  return *bound;
}

bool Machine::ChangeDisk(char letter, int disk) {
  std::string taken;
  if (!drives.ChangeDisk(letter, disk, &taken)) return false;
  if (!taken.empty()) files.CloseUnder(taken);
  return true;
}

void Machine::TakeCapture() {
  Binding self(*this);
  SyncCursor();
  if (config.screensDir.empty()) return;
  WriteCaptureFiles(config.screensDir, ++captures_, screen.CaptureBytes());
}

}  // namespace host
