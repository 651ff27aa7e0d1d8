// The emulated DOS machine of the host build: its drives, files, heap,
// screen, console, faults, hooks and what it records, in one object. The
// DOS services the installer links against (dos_services.h, video.h,
// console.h) act on the machine bound for the run; nothing of a machine
// outlives it.
#ifndef VEXA_PLATFORM_HOST_HOST_MACHINE_H
#define VEXA_PLATFORM_HOST_HOST_MACHINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_state.h"
#include "platform/host/faults.h"
#include "platform/host/host_control.h"
#include "platform/host/host_drives.h"
#include "platform/host/host_files.h"
#include "platform/host/host_memory.h"
#include "platform/host/screen_model.h"

namespace host {

class Machine {
 public:
  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Sets the machine up for cfg: screen, console, drives, no open files, an
  // empty heap, nothing recorded. Faults and hooks stay as the owner set
  // them. Returns false with a message in error when a drive folder or the
  // start directory does not exist.
  bool Start(const Config& cfg, std::string* error);
  // Runs the program (ProgramMain, platform/program_main.h: the installer's
  // in the host build) on the started machine, bound for the run, with the
  // command-line arguments (joined into a DOS command tail). Returns the
  // exit code: the program's, 65 when the key script ran out (message on
  // stderr).
  int Run(const std::vector<std::string>& args);

  Config config;
  Hooks hooks;
  Faults faults;
  Drives drives;
  FileTable files;
  Heap heap;
  Screen screen;
  // The text console's state (text_console.cpp), set by Start.
  ConsoleState console{};
  // Tones, pauses and bells, in order.
  std::vector<Event> events;
  long polls = 0;  // KeyWaiting calls so far

  // How the last run ended.
  EndKind end = EndKind::kExit;
  // Host path of the program RunProgram started, if it did.
  std::string startedProgram;
  // "X:\DIR\NAME" of the file RunProgram was asked to start and did not,
  // because host programs are off; empty when there was none.
  std::string refusedProgram;
  // The installer's own path as DOS sees it, "A:\NAME.EXE".
  std::string programPath;

  // The installer's own break and fault handling is in force
  // (TakeOverBreaksAndFaults until RunProgram or Terminate); a break came
  // meanwhile; the disk's part in the last failed call (LastDiskFault).
  bool ownHandlers = false;
  bool breakSeen = false;
  DiskFault lastFault = DiskFault::kNone;

  // Key script progress and keys typed but not yet read.
  size_t nextLine = 0;
  std::vector<uint8_t> typed;
  size_t typedRead = 0;

  void Record(Event::Kind kind, uint16_t value) { events.push_back(Event{kind, value}); }
  // Drives::ChangeDisk; the files left open on the disk taken out are
  // closed (their handles read nothing more, as in DOSBox, where vexarun's
  // helper closes them).
  bool ChangeDisk(char letter, int disk);
  // Whether the drive that dosPath names (its own or the current one) fails
  // a call as a disk fault: not ready when the drive holds no disk,
  // write-protected when writes is set and the drive is in
  // config.writeProtected. Sets lastFault to that fault, or kNone.
  bool DiskFaultAt(const char* dosPath, bool writes);
  // Syncs the cursor and writes the next NNNN.scr / NNNN.txt pair when
  // captures are asked for.
  void TakeCapture();

 private:
  int captures_ = 0;
};

// Binds a machine for the DOS services while it lives; the binding it
// replaced comes back when it ends.
class Binding {
 public:
  explicit Binding(Machine& machine);
  ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

 private:
  Machine* previous_;
};

// The bound machine; a DOS service called with none bound is a fault of the
// caller and aborts.
Machine& Bound();
// The bound machine, or null.
Machine* BoundOrNull();

// Thrown by the platform to end the emulated program; caught by
// Machine::Run.
struct ProgramEnded {
  int code;
};

}  // namespace host

#endif
