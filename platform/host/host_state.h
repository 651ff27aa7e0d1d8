// State shared by the host emulation's files; private to platform/host/.
#ifndef VEXA_PLATFORM_HOST_HOST_STATE_H
#define VEXA_PLATFORM_HOST_HOST_STATE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_control.h"

namespace host {

struct Machine {
  Config config;
  Hooks hooks;
  std::vector<Event> events;
  // Key script progress and keys typed but not yet read.
  size_t nextLine = 0;
  std::vector<uint8_t> typed;
  size_t typedRead = 0;
  long polls = 0;
  int captures = 0;
  std::string programPath;  // "A:\NAME.EXE"
  EndKind end = EndKind::kExit;
  std::string startedProgram;
  std::string refusedProgram;
};

Machine& M();
void Record(Event::Kind kind, uint16_t value);
// Writes the next NNNN.scr / NNNN.txt pair when captures are asked for.
void TakeCapture();

// Thrown by Terminate to end the emulated program; caught by RunInstaller.
struct ProgramEnded {
  int code;
};

// Drive state (host_drives.cpp).
void ResetDrives(const Config& cfg, std::string* error, bool* ok);
// Resolves a DOS path to a host path. With forCreate, the last component
// need not exist (its upper-cased DOS name is used). Returns false when a
// drive is unknown, a name is not a valid DOS name, or a directory on the
// way does not exist. leafName receives the last component's DOS name.
bool ResolvePath(const std::string& dosPath, bool forCreate, std::string* hostPath,
                 std::string* leafName = nullptr);
void CloseAllFiles();
// Closes the handles of the files under a host folder: the disk they are
// on has left its drive.
void CloseFilesUnder(const std::string& folder);
void ResetMemory();

}  // namespace host

#endif
