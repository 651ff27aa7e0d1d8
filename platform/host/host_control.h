// Host-only control of the emulated DOS machine: how tests and vexarun set
// it up (host_machine.h) and what it records. The installer code never sees
// this.
#ifndef VEXA_PLATFORM_HOST_HOST_CONTROL_H
#define VEXA_PLATFORM_HOST_HOST_CONTROL_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/host/key_script.h"

namespace host {

struct Config {
  // The installer file on the host; its folder is drive A: unless A is
  // mapped in drives. May be empty for runs that do not need an installer file.
  std::string installerPath;
  // DOS drive letters (upper case) mapped to host folders.
  std::map<char, std::string> drives;
  // Drives that take a set of disks (folders), by letter: disk 1 first.
  // drives holds the disk in the drive at start (disk 1); the key
  // script's disk lines and ChangeDisk change it.
  std::map<char, std::vector<std::string>> disks;
  // Current drive and directory at start, "X:\PATH".
  std::string start = "A:\\";
  // Fixed DiskFree answers per drive letter.
  std::map<char, DiskSpace> diskFree;
  // Drives whose diskFree answer is their real room (a disk image as a
  // drive): the clusters files and folders take there come out of it,
  // writes past it come short as on a full disk, and DiskFree answers
  // what is left.
  std::set<char> sizedDrives;
  // Keys typed by the user; without a script the key hooks below are used.
  bool scripted = true;
  std::vector<KeyLine> keys;
  // Folder for screen captures; empty for none.
  std::string screensDir;
  // Waits out pauses instead of counting them.
  bool realTime = false;
  // RunProgram execs a host program (ELF or "#!") named by the installer.
  // Off, it starts nothing: a payload may come from anyone.
  bool runHostPrograms = false;
  // Screen at start: blank cells in startAttribute, cursor at the position.
  uint8_t startAttribute = 0x07;
  int startColumn = 1, startRow = 1;
  // Drives whose disks are write-protected: what would write to them
  // (creating or deleting a file, making a directory) fails, and
  // LastDiskFault says kWriteProtected. (A drive without a disk in it,
  // Config::disks and ChangeDisk, fails every call as not ready.)
  std::set<char> writeProtected;
  // Character devices of loaded drivers besides DOS's own (CON, NUL, COM1,
  // ...: IsDosDeviceName), by name as the driver declares it (upper case, at
  // most 8 characters). As on DOS, such a name with any extension is the
  // device, and CreateFile fails for it without writing anything.
  std::set<std::string> drivers;
};

// Hooks for an interactive front end (vexarun in a terminal). Unset hooks
// do nothing.
struct Hooks {
  std::function<int()> readKey;          // blocks; 0..255
  std::function<bool()> keyWaiting;      // polls
  std::function<void()> screenChanged;   // before a wait or a pause
  std::function<void()> beforeProgram;   // just before RunProgram starts one
  std::function<void(uint16_t ms)> onPause;
  std::function<void()> onSound;         // a tone starts or the bell rings
};

// Result of the last run.
enum class EndKind { kExit, kProgramStarted, kKeysRanOut, kBreak };

// What the machine recorded: tones, pauses, bells, in order.
struct Event {
  enum Kind { kTone, kToneOff, kPause, kBell } kind;
  uint16_t value;
};

// An explicit move of a file opened for reading (FileTable::readOnlySeeks).
struct SeekRecord {
  int32_t lastTell;
  int32_t target;
  int32_t from;  // the position before the move
};
// What Read delivered from files opened for reading: bytes and calls.
struct ReadCount {
  int64_t bytes = 0;
  int calls = 0;
};

}  // namespace host

#endif
