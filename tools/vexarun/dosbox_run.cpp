// Running the installer in DOSBox: the plan of the run, a private folder
// (the helper's drive) with DOSBox's configuration, the batch file, the
// compiled key script and the key helper, DOSBox's run, and what comes
// back: the captures, the key-script flag and the installer's exit code.
#include <stdlib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host_common/os/os.h"
#include "platform/host/host_drives.h"
#include "tools/common/data_files.h"
#include "tools/common/shown_text.h"
#include "tools/common/whole_file.h"
#include "tools/vexarun/dosbox_batch.h"
#include "tools/vexarun/dosbox_plan.h"
#include "tools/vexarun/dosbox_process.h"
#include "tools/vexarun/dosbox_protocol.h"
#include "tools/vexarun/dosbox_run.h"
#include "tools/vexarun/helper_files.h"
#include "tools/vexarun/host_setup.h"
#include "tools/vexarun/disk_image_drive.h"
#include "tools/vexarun/image_copy.h"
#include "tools/vexarun/stop_signals.h"

namespace vexarun {
namespace {

namespace fs = std::filesystem;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "vexarun: %s\n", shown_text::Shown(message).c_str());
  return code;
}

// What vexarun ends with when a stop signal came: 128 + the signal.
int Stopped(int signal) {
  return Fail(128 + signal, signal == SIGINT ? "stopped with Ctrl-C" : "stopped by signal " + std::to_string(signal));
}

// The key helper: VEXA_DOS_HELPER, or the one built or installed with
// vexarun; empty when there is none.
std::string HelperPath() {
  const char* given = getenv("VEXA_DOS_HELPER");
  return given ? given : data_files::Find(kHelperName);
}

// The private folder, removed when it goes unless VEXA_DOSBOX_KEEP is set.
struct Stage {
  std::string dir;
  ~Stage() {
    if (dir.empty()) return;
    if (getenv("VEXA_DOSBOX_KEEP")) {
      std::fprintf(stderr, "vexarun: DOSBox files kept in %s\n", dir.c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  bool Write(const std::string& name, const std::string& data) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out);
  }
  // The file's contents; empty when DOSBox left none.
  std::string Read(const std::string& name) const {
    std::string text, error;
    return whole_file::ReadText(Path(name), &text, &error) ? text : "";
  }
};

// DOSBox's own word on a fatal error ("Exit to error: ..."); empty when
// its log has none (its other lines are what it set up: sound, MIDI, ...).
std::string FatalLine(const std::string& log) {
  size_t at = log.find("Exit to error:");
  if (at == std::string::npos) return "";
  std::string line = log.substr(at, log.find('\n', at) - at);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// Every floppy image of cfg's drives and sets of disks replaced by a copy
// in folder (one copy per image, whichever drives or disks name it).
bool CopyImages(host::Config* cfg, const std::string& folder, std::vector<ImageCopy>* copies, std::string* error) {
  std::map<std::string, std::string> copyOf;
  auto replace = [&](std::string* path) {
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return true;
    std::string key = fs::weakly_canonical(*path, ec).string();
    if (!copyOf.count(key)) {
      ImageCopy made;
      if (!CopyImage(*path, folder + "/IMAGE" + std::to_string(copies->size() + 1) + ".IMG", &made, error))
        return false;
      copies->push_back(made);
      copyOf[key] = made.copy;
    }
    *path = copyOf[key];
    return true;
  };
  for (auto& drive : cfg->drives)
    if (!replace(&drive.second)) return false;
  for (auto& set : cfg->disks)
    for (std::string& disk : set.second)
      if (!replace(&disk)) return false;
  return true;
}

// Puts every copy that changed back over its image when it is sound, and
// says on stderr which were not put back and why; false when one was not.
bool PutImagesBack(const std::vector<ImageCopy>& copies, std::vector<std::string>* faults) {
  bool all = true;
  for (const ImageCopy& image : copies) {
    std::string why;
    if (PutImageBack(image, &why) != PutBack::kKept) continue;
    all = false;
    faults->push_back(image.original + ": " + why);
    std::fprintf(stderr, "vexarun: %s: left as it was, without what the run wrote to it: %s\n",
                 shown_text::Shown(image.original).c_str(), shown_text::Shown(why).c_str());
  }
  return all;
}

}  // namespace

int RunInDosbox(const Options& options, const host::Config& cfg, const DosboxExtras& extras) {
  // The same checks of the drives and the start directory as the host engine.
  std::string error;
  if (!host::Drives().Start(WithoutImages(cfg), &error)) return Fail(kExitUsage, error);
  int timeout = -1;  // a person at an interactive run takes the time they need
  if (cfg.scripted && !TimeLimit(&timeout, &error)) return Fail(kExitUsage, error);
  DosboxPlan plan;
  DosboxRefusal refused;
  if (!PlanDosboxRun(options, cfg, &plan, &refused)) return Fail(refused.code, refused.message);
  const char* givenDosbox = getenv("VEXA_DOSBOX");
  std::string dosbox = givenDosbox ? givenDosbox : "dosbox";
  std::string helper = HelperPath();
  if (helper.empty())
    return Fail(kExitUsage, std::string(kHelperName) + ": the DOS key helper is in neither " +
                                data_files::Places() + " (not built or not installed); VEXA_DOS_HELPER names another");
  std::error_code ec;
  if (!fs::is_regular_file(helper, ec)) return Fail(kExitUsage, helper + ": key helper missing");
  if (!cfg.scripted && !CanOpenWindow(&error))
    return Fail(kExitNoDosbox, "DOSBox cannot open its window: " + error + " (--keys runs it headless)");

  // The private folder and its files. A stop signal from here on ends
  // DOSBox and removes the folder before vexarun ends.
  StopSignals stop;
  Stage stage;
  std::string folder = os::TempFolder() + "/vexarun-dosbox-XXXXXX";
  if (!os::MakeTempFolder(&folder)) return Fail(kExitDosboxFailed, "cannot make a private folder in " + os::TempFolder());
  stage.dir = folder;
  // DOSBox mounts copies of the images, planned anew with them.
  std::vector<ImageCopy> images;
  host::Config mounted = cfg;
  if (!CopyImages(&mounted, stage.dir, &images, &error)) return Fail(kExitUsage, error);
  if (!PlanDosboxRun(options, mounted, &plan, &refused)) return Fail(refused.code, refused.message);
  std::map<char, std::vector<std::string>> diskMounts;
  if (!DiskMounts(mounted, plan, stage.dir, &diskMounts, &error)) return Fail(kExitDosboxFailed, error);
  std::string keys = CompileKeys(cfg.keys, cfg.scripted && extras.input.empty(), diskMounts);
  if (extras.clobberRegisters) keys[dosbox_protocol::kOptionsAt] |= dosbox_protocol::kClobberRegisters;
  if (keys.size() > dosbox_protocol::kMaxKeysBytes)
    return Fail(kExitUsage, "--keys " + options.keysFile + ": too long for the DOS key helper (" +
                                std::to_string(dosbox_protocol::kMaxKeysBytes) + " bytes compiled)");
  if (!stage.Write("KEYS.BIN", keys)) return Fail(kExitDosboxFailed, "cannot write the compiled key script");
  fs::copy_file(helper, stage.Path(kHelperName), ec);
  if (ec) return Fail(kExitDosboxFailed, helper + ": " + ec.message());
  if (!extras.input.empty() && !stage.Write("INPUT.BIN", extras.input))
    return Fail(kExitDosboxFailed, "cannot write the installer's input");
  if (!stage.Write("RUN.BAT", BatchFile(RunBatch(plan, extras, !extras.input.empty()))) ||
      !stage.Write("dosbox.conf", Configuration(cfg.scripted, extras.settings, plan.helperDrive, stage.dir)))
    return Fail(kExitDosboxFailed, "cannot write the DOSBox configuration");

  // The run and what came back.
  std::string why;
  DosboxEnd ran = stop.Caught() ? DosboxEnd::kStopped : RunDosbox(dosbox, stage.dir, cfg.scripted, timeout, stop, &why);
  std::vector<std::string> imageFaults;
  bool imagesBack = PutImagesBack(images, &imageFaults);
  if (ran == DosboxEnd::kStopped) return Stopped(stop.Caught());
  if (ran == DosboxEnd::kNoProgram)
    return Fail(kExitNoDosbox, givenDosbox ? dosbox + ": no such program (VEXA_DOSBOX)"
                                           : NoDosboxAdvice());
  if (ran == DosboxEnd::kFailed) return Fail(kExitDosboxFailed, why);
  if (extras.inspect) extras.inspect(stage.dir);
  if (plan.onImage && !stage.Read("NOFILE.TXT").empty())
    return Fail(kExitUsage, options.installer + ": DOSBox finds no such file on drive " +
                                std::string(1, plan.runDrive) + ": (" + cfg.drives.at(plan.runDrive) + ")");
  if (!options.screensDir.empty() && SplitCaptures(stage.Read("CAPTURE.BIN"), options.screensDir) < 0)
    return Fail(kExitDosboxFailed, "the helper's captures are cut short");
  int exitCode;
  if (!ErrorlevelOf(stage.Read("EXIT.TXT"), &exitCode)) {
    // What went wrong, as far as it shows: a damaged image, how DOSBox
    // ended, its own fatal error.
    std::vector<std::string> causes = imageFaults;
    std::string fatal = FatalLine(stage.Read("dosbox.log"));
    if (!why.empty()) causes.push_back(why);
    if (!fatal.empty()) causes.push_back("DOSBox: " + fatal);
    std::string said;
    for (const std::string& cause : causes) said += (said.empty() ? "" : "; ") + cause;
    return Fail(kExitDosboxFailed, "DOSBox ended without the installer's exit code (" +
                                       (said.empty() ? "it gave no reason; VEXA_DOSBOX_KEEP=1 keeps its log" : said) +
                                       ")");
  }
  if (fs::exists(stage.Path("RANOUT.FLG"), ec))
    std::fprintf(stderr, "vexarun: the key script ran out while the installer waits for a key\n");
  // What the installer wrote to an image that was not put back is lost:
  // never a success then.
  return exitCode == 0 && !imagesBack ? kExitDosboxFailed : exitCode;
}

}  // namespace vexarun
