// Running the installer in DOSBox: the plan of the run, a private folder
// (the helper's drive) with DOSBox's configuration, the batch file, the
// compiled key script and the key helper, DOSBox's run, and what comes
// back: the captures, the key-script flag and the installer's exit code.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/host/host_drives.h"
#include "tools/common/data_files.h"
#include "tools/common/shown_text.h"
#include "tools/common/whole_file.h"
#include "tools/vexarun/display.h"
#include "tools/vexarun/dosbox_batch.h"
#include "tools/vexarun/dosbox_plan.h"
#include "tools/vexarun/dosbox_process.h"
#include "tools/vexarun/dosbox_protocol.h"
#include "tools/vexarun/dosbox_run.h"
#include "tools/vexarun/helper_files.h"
#include "tools/vexarun/disk_image_drive.h"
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

// DOSBox's last line of output, for a DOSBox that could not start at all.
std::string LastLine(std::string log) {
  while (!log.empty() && std::isspace(static_cast<unsigned char>(log.back()))) log.pop_back();
  return log.substr(log.find_last_of('\n') == std::string::npos ? 0 : log.find_last_of('\n') + 1);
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
  char templ[] = "/tmp/vexarun-dosbox-XXXXXX";
  if (!mkdtemp(templ)) return Fail(kExitDosboxFailed, "cannot make a private folder in /tmp");
  stage.dir = templ;
  std::map<char, std::vector<std::string>> diskMounts;
  if (!DiskMounts(cfg, plan, stage.dir, &diskMounts, &error)) return Fail(kExitDosboxFailed, error);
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
  if (ran == DosboxEnd::kStopped) return Stopped(stop.Caught());
  if (ran == DosboxEnd::kNoProgram)
    return Fail(kExitNoDosbox, givenDosbox ? dosbox + ": no such program (VEXA_DOSBOX)"
                                           : "dosbox is not installed (apt-get install dosbox)");
  if (ran == DosboxEnd::kFailed) return Fail(kExitDosboxFailed, why);
  if (extras.inspect) extras.inspect(stage.dir);
  if (plan.onImage && !stage.Read("NOFILE.TXT").empty())
    return Fail(kExitUsage, options.installer + ": DOSBox finds no such file on drive " +
                                std::string(1, plan.runDrive) + ": (" + cfg.drives.at(plan.runDrive) + ")");
  if (!options.screensDir.empty() && SplitCaptures(stage.Read("CAPTURE.BIN"), options.screensDir) < 0)
    return Fail(kExitDosboxFailed, "the helper's captures are cut short");
  int exitCode;
  if (!ErrorlevelOf(stage.Read("EXIT.TXT"), &exitCode)) {
    std::string last = LastLine(stage.Read("dosbox.log"));
    return Fail(kExitDosboxFailed, "DOSBox ended without the installer's exit code" +
                                       (last.empty() ? std::string() : " (DOSBox: " + last + ")"));
  }
  if (fs::exists(stage.Path("RANOUT.FLG"), ec))
    std::fprintf(stderr, "vexarun: the key script ran out while the installer waits for a key\n");
  return exitCode;
}

}  // namespace vexarun
