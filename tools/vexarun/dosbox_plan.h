// The plan of a DOSBox run, settled before anything is written: which
// installer runs from which drive under which DOS name with which
// arguments, and what each drive letter mounts.
#ifndef VEXA_TOOLS_VEXARUN_DOSBOX_PLAN_H
#define VEXA_TOOLS_VEXARUN_DOSBOX_PLAN_H

#include <map>
#include <string>

#include "platform/dos_services.h"
#include "platform/host/host_control.h"
#include "tools/vexarun/options.h"

namespace vexarun {

// What a drive letter mounts: a host folder (with the free space the host
// engine reports for it, when it can say, so that both engines see the
// same numbers) or a floppy image.
struct DosboxMount {
  std::string path;  // absolute
  bool image = false;
  bool writeProtected = false;  // a folder the installer may not write to
  bool haveSpace = false;
  DiskSpace space = {};
};

// The mount of folder as drive letter, with the free space the host engine
// reports for it.
DosboxMount FolderMount(const host::Config& cfg, char letter, const std::string& folder);

struct DosboxPlan {
  std::map<char, DosboxMount> mounts;  // every drive DOSBox mounts but the helper's
  char runDrive = 0;                   // the installer's drive
  std::string dosName;                 // its 8.3 name, or its DOS path on an image
  bool onImage = false;                // the installer is a file on an image drive
  std::string args;                    // its arguments as the batch line carries them
  char helperDrive = 0;                // the helper's private folder
  std::string start = "A:\\";          // current drive and directory at start
};

// Why a run is refused before it starts: vexarun's exit code and one line.
struct DosboxRefusal {
  int code = 0;
  std::string message;
};

// Plans the run of options as cfg says, whose drives and start directory
// the host engine has checked. Drive letters: the mapped
// ones, the installer's folder as A: unless A is mapped elsewhere (then
// the mapped drive that holds it, or the first free letter from B:), an
// installer on an image from the image's drive, and the helper's folder
// on the last free letter from Y: down to D:. False, with the refusal,
// when the installer is missing, too large for DOSBox to start or has no
// DOS name, an argument or a folder cannot be carried by the batch file,
// or no letter is left.
bool PlanDosboxRun(const Options& options, const host::Config& cfg, DosboxPlan* plan, DosboxRefusal* refusal);

}  // namespace vexarun

#endif
