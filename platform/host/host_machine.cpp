// The bound machine and what it records.
#include "platform/host/host_machine.h"

#include <cstdlib>

#include "format/upper_case.h"
#include "platform/host/capture_file.h"
#include "platform/video.h"

namespace host {
namespace {

Machine* bound = nullptr;

}  // namespace

// Bindings form a stack through previous_, so they must end in reverse order of creation, as
// nested locals do.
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

bool Machine::DiskFaultAt(const char* dosPath, bool writes) {
  // Testing dosPath[0] first keeps an empty path from being read past its terminator. "a:\X" gives
  // 'A', "X.TXT" the current drive.
  char letter = dosPath[0] != '\0' && dosPath[1] == ':' ? UpperCase(dosPath[0]) : drives.CurrentLetter();
  lastFault = DiskFault::kNone;
  // An unmapped drive is no disk fault, so lastFault stays kNone.
  if (!drives.Mapped(letter)) return false;
  if (drives.DiskInDrive(letter) == 0)
    lastFault = DiskFault::kNotReady;
  else if (writes && config.writeProtected.count(letter))
    lastFault = DiskFault::kWriteProtected;
  return lastFault != DiskFault::kNone;
}

void Machine::TakeCapture() {
  // SyncCursor acts on the bound machine, so this one binds itself even when the caller has done
  // so.
  Binding self(*this);
  SyncCursor();
  if (config.screensDir.empty()) return;
  WriteCaptureFiles(config.screensDir, ++captures_, screen.CaptureBytes());
}

}  // namespace host

ConsoleState& TheConsole() { return host::Bound().console; }
