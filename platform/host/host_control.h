// Host-only control of the emulated DOS machine: what tests and vexarun set
// up before a run and inspect after it. The installer code never sees this.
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
  // mapped in drives. May be empty for runs that do not need an own file.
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

// Resets the whole machine to cfg: screen, console, drives, open files,
// memory, faults, recorded events. Returns false with a message in error
// when a drive folder or the start directory does not exist.
bool Start(const Config& cfg, std::string* error);
Hooks& CurrentHooks();

// Runs the installer on the started machine with the given command-line
// arguments (joined into a DOS command tail). Returns the exit code: the
// installer's, 65 when the key script ran out (message on stderr).
int RunInstaller(const std::vector<std::string>& args);

// Result of the last run.
enum class EndKind { kExit, kProgramStarted, kKeysRanOut, kBreak };
EndKind LastEnd();
// Host path of the program RunProgram started, if it did.
std::string StartedProgram();
// "X:\DIR\NAME" of the file RunProgram was asked to start and did not,
// because host programs are off; empty when there was none.
std::string RefusedProgram();

// What the machine recorded: tones, pauses, bells, in order.
struct Event {
  enum Kind { kTone, kToneOff, kPause, kBell } kind;
  uint16_t value;
};
const std::vector<Event>& Events();
int PollCount();  // KeyWaiting calls so far

// Puts disk number disk (from 1) of the drive's set into the drive, or
// leaves the drive empty (not ready) for 0; the drive's current directory
// becomes its root, as on a changed floppy, and the files left open on the
// disk taken out are closed (their handles read nothing more, as in
// DOSBox, where vexarun's helper closes them). A drive without a set has
// disk 1, its folder. False when the drive has no such disk.
bool ChangeDisk(char letter, int disk);
// The disk in the drive (from 1), 0 when it is empty.
int DiskInDrive(char letter);
// The count of disks in the drive's set: 1 for a drive without a set, 0
// for a drive that is not mapped.
int DisksOfDrive(char letter);

// Current drive letter and its current directory ("\VEXA", "\" for root).
char CurrentDriveLetter();
std::string CurrentDirectory(char drive);
// The host path of a DOS path, resolved against the current state; empty
// when it cannot be resolved.
std::string HostPath(const std::string& dosPath);

// Heap: blocks handed out and not given back.
int OutstandingBlocks();
// Handles still open.
int OpenHandles();
// Every explicit move of a file opened for reading: the position the last
// Tell gave (-1 before any) and where the move went. A reader that goes
// strictly forward never moves behind its last Tell.
struct SeekRecord {
  int32_t lastTell;
  int32_t target;
  int32_t from;  // the position before the move
};
const std::vector<SeekRecord>& ReadOnlySeeks();
// What Read delivered from files opened for reading: bytes and calls.
struct ReadCount {
  int64_t bytes = 0;
  int calls = 0;
};
const ReadCount& ReadOnlyReads();

}  // namespace host

#endif
