// Running one installer in both engines, the host emulation and DOSBox,
// for the DOS end-to-end tests: same installer, keys, drive C: and options,
// each in a folder of its own; then the exit codes, the screen captures and
// the installed trees side by side.
#ifndef VEXA_TESTS_DOS_DOS_ENGINES_H
#define VEXA_TESTS_DOS_DOS_ENGINES_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/test_machine.h"
#include "tools/vexarun/dosbox_run.h"

namespace dos_engines {

using testing_support::Bytes;

// The DOS build's outputs.
Bytes Stub();           // dos/VEXASTUB.EXE
Bytes ConfigProgram();  // dos/CONFIG.EXE, the test program (exit code 42)
// True when a dosbox program is on PATH.
bool HaveDosbox();

struct Scene {
  Bytes installer;
  std::string keys;
  std::vector<std::string> args;
  std::string start = "C:\\";
  // Files put on drive C: before the run (path relative to C:\, '/' inside).
  std::map<std::string, Bytes> driveC;
  std::map<char, DiskSpace> diskFree;
  // Loaded drivers' devices on the host engine (DOSBox loads its own).
  std::set<std::string> drivers;
  // Write-protected drives (in DOSBox mounted as CD-ROM drives).
  std::set<char> writeProtected;
  // Faults of the host engine's run (DOSBox shows its own).
  host::Faults hostFaults;
  // Drives with a set of disks: host folders (DOSBox also takes floppy
  // images). With a set on A:, the installer is INSTALL.EXE on disk 1 as
  // it stands there, and installer above is not used.
  std::map<char, std::vector<std::string>> disks;
};

struct Outcome {
  int code = -1;
  std::vector<std::string> screens;  // the NNNN.scr files, in order
  std::string c;                     // drive C:'s host folder
};

// Runs the scene on the host emulation, or in DOSBox (with extras there;
// every DOSBox run also checks that the installer gave INT 23h and 24h back).
Outcome RunHost(const Scene& scene);
Outcome RunDosbox(const Scene& scene, const vexarun::DosboxExtras& extras = {});

// A folder's tree: "dir/" entries and files with their contents.
using testing_support::Tree;
// The characters of a capture's row (1-25), trailing blanks cut.
std::string CaptureRow(const std::string& screen, int row);
// Empty when both engines took the same captures; else what differs: the
// counts, or for each capture that differs its rows on either engine.
std::string CapturesDiffer(const std::vector<std::string>& dos, const std::vector<std::string>& host);

}  // namespace dos_engines

#endif
