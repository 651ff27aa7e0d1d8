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
  std::fprintf(stderr, "vexarun: %s\n", message.c_str());
  return code;
}

<<<<<<< HEAD
=======
// The key helper: VEXA_DOS_HELPER, or the one built or installed with
// vexarun; empty when there is none.
std::string HelperPath() {
  const char* given = getenv("VEXA_DOS_HELPER");
  return given ? given : data_files::Find(kHelper);
}

// The file name as DOS shows it: upper case 8.3, or empty when the host
// name is no DOS name (DOSBox would show it under a made-up short name).
std::string DosFileName(const std::string& name) {
  char dos[kDosNameMax + 1];
  if (name.size() > kDosNameMax) return "";
  bool ok = CheckDosName(name.data(), static_cast<uint16_t>(name.size()), dos, true) == kDosNameOk;
  return ok ? dos : "";
}

// The path on an image drive as DOS shows it, each directory and the file
// an 8.3 name; empty when it is not such a path.
std::string DosPathOnImage(const std::string& path) {
  std::string shown;
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find('\\', at), path.size());
    std::string name = DosFileName(path.substr(at, end - at));
    if (name.empty()) return "";
    shown += (shown.empty() ? "" : "\\") + name;
    at = end + 1;
  }
  return shown;
}

// Whether DOSBox's batch file can carry path as one quoted word: a quote
// would end the word early and a line break would start a new command
// (a folder name could then mount more of the host than was mapped).
bool QuotablePath(const std::string& path) {
  for (unsigned char c : path)
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// A path or argument for a one-line message: control characters as \xNN.
std::string ShownText(const std::string& path) {
  std::string shown;
  for (unsigned char c : path) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    shown += c < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return shown;
}

// "mount X "folder" -size ..." with the free space the host engine would
// report for that drive, so that both engines see the same numbers.
std::string MountLine(char letter, const std::string& folder, const host::Config& cfg) {
  const std::map<char, DiskSpace>& fixed = cfg.diskFree;
  std::string line = std::string("mount ") + letter + " \"" + BatchText(folder) + "\"";
  // DOSBox 0.74 has no write-protected disk: a CD-ROM drive refuses every
  // write instead (access denied), which the installer answers the same way.
  if (cfg.writeProtected.count(letter)) line += " -t cdrom";
  DiskSpace space = host::DriveDiskSpace(fixed, letter, folder);
  if (space.sectorsPerCluster != 0xFFFF && space.sectorsPerCluster > 0 &&
      space.sectorsPerCluster <= 255 && space.bytesPerSector > 0)
    line += " -size " + std::to_string(space.bytesPerSector) + "," +
            std::to_string(space.sectorsPerCluster) + "," + std::to_string(space.totalClusters) +
            "," + std::to_string(space.availableClusters);
  return line;
}

// The DOSBox commands that put each disk of the drives that the key
// script's disk lines change into its drive, by letter (index 0 for disk
// 1). Each disk is linked into the private folder under a short name (A1,
// A2.IMG, ...), since the helper runs a command with a tail of at most 126
// characters. False with the reason when a link cannot be made.
bool DiskMounts(const host::Config& cfg, const std::map<char, std::string>& drives, const std::string& stage,
                std::map<char, std::vector<std::string>>* mounts, std::string* why) {
  for (const host::KeyLine& line : cfg.keys) {
    char letter = line.diskDrive;
    if (!letter || mounts->count(letter)) continue;
    std::vector<std::string> disks = cfg.disks.count(letter) ? cfg.disks.at(letter)
                                                             : std::vector<std::string>{drives.at(letter)};
    std::vector<std::string>& commands = (*mounts)[letter];
    for (size_t n = 0; n < disks.size(); ++n) {
      std::error_code ec;
      bool image = fs::is_regular_file(disks[n], ec);
      std::string link = stage + "/" + letter + std::to_string(n + 1) + (image ? ".IMG" : "");
      fs::create_symlink(fs::absolute(disks[n]), link, ec);
      if (ec) {
        *why = disks[n] + ": " + ec.message();
        return false;
      }
      commands.push_back(image ? ImageMountLine(letter, link) : MountLine(letter, link, cfg));
      if (commands.back().size() > dosbox_protocol::kMaxDiskCommand) {
        *why = "the private folder's path is too long for a DOSBox command";
        return false;
      }
    }
  }
  return true;
}

// DOSBox keeps [autoexec] in a 4 KB buffer, so it only mounts the helper's
// drive and hands over to a batch file there.
std::string Configuration(bool headless, const std::vector<std::string>& settings,
                          const std::vector<std::string>& autoexec) {
  std::string c;
  c += "[sdl]\nfullscreen=false\noutput=surface\n";
  c += "[dosbox]\nmachine=svga_s3\nmemsize=16\n";
  c += "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed " + std::to_string(kDosboxCycles) + "\n";
  c += std::string("[mixer]\nnosound=") + (headless ? "true" : "false") + "\n";
  c += "[dos]\nxms=true\nems=false\numb=false\n";
  for (const std::string& line : settings) c += line + "\n";
  c += "[autoexec]\n";
  for (const std::string& line : autoexec) c += line + "\n";
  return c;
}

std::string WithDrive(const std::string& line, char drive) {
  std::string out = line;
  for (size_t at = out.find("@:"); at != std::string::npos; at = out.find("@:", at + 2))
    out[at] = drive;
  return out;
}

// The environment of DOSBox: ours, with HOME in the private folder (DOSBox
// writes its default settings there) and, headless, SDL without a window
// or sound.
std::vector<std::string> DosboxEnvironment(const std::string& stage, bool headless) {
  std::map<std::string, std::string> set = {{"HOME", stage}};
  if (headless) {
    set["SDL_VIDEODRIVER"] = "dummy";
    set["SDL_AUDIODRIVER"] = "dummy";
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!set.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Ends DOSBox: SIGTERM, then SIGKILL when it has not ended in time.
void EndDosbox(pid_t pid, int pidFd) {
  kill(pid, SIGTERM);
  struct pollfd ended = {pidFd, POLLIN, 0};
  if (pidFd < 0 || poll(&ended, 1, kEndGraceMs) <= 0) kill(pid, SIGKILL);
}

// Runs DOSBox (a path, or a name searched on PATH) to its end, its output
// into the private folder's dosbox.log, for at most timeout seconds (-1:
// no limit). kRan when it ended; kNoProgram when there is no such program;
// kFailed when it could not start or was stopped at the time limit (the
// reason in why); kStopped when one of stop's signals came first. DOSBox
// has ended, and been waited for, whatever the result.
int RunDosbox(const std::string& dosbox, const std::string& stage, bool headless, int timeout,
              const StopSignals& stop, std::string* why) {
  std::string conf = stage + "/dosbox.conf", log = stage + "/dosbox.log";
  std::vector<std::string> env = DosboxEnvironment(stage, headless);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  std::string argv0 = "dosbox", confFlag = "-conf", exitFlag = "-exit";
  char* argv[] = {&argv0[0], &confFlag[0], &conf[0], &exitFlag[0], nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int spawned = posix_spawnp(&pid, dosbox.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == ENOENT) return kNoProgram;
  if (spawned != 0) {
    *why = dosbox + ": cannot be started: " + std::strerror(spawned);
    return kFailed;
  }
  // Poll the process's descriptor, which becomes readable when it ends,
  // beside the stop signals' pipe. Without one (an old kernel), waitpid
  // below, which a stop signal interrupts.
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int result = kRan;
  if (fd >= 0) {
    struct pollfd watch[2] = {{fd, POLLIN, 0}, {stop.Fd(), POLLIN, 0}};
    int ready;
    do {
      ready = poll(watch, 2, timeout < 0 ? -1 : timeout * 1000);
    } while (ready < 0 && errno == EINTR && !stop.Caught());
    if (stop.Caught() || (ready > 0 && (watch[1].revents & POLLIN))) {
      result = kStopped;
    } else if (ready <= 0 || !(watch[0].revents & POLLIN)) {
      result = kFailed;
      *why = "DOSBox did not finish within " + std::to_string(timeout) + " s";
    }
    if (result != kRan) EndDosbox(pid, fd);
    close(fd);
  }
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    if (stop.Caught() && result == kRan) {
      result = kStopped;
      EndDosbox(pid, -1);
    }
  return stop.Caught() ? kStopped : result;
}

// The time limit of a headless run in seconds; false with the reason when
// VEXA_DOSBOX_TIMEOUT holds no number of seconds (a limit that silently
// became another would stop runs the user meant to let finish).
bool Timeout(int* seconds, std::string* why) {
  const char* given = getenv("VEXA_DOSBOX_TIMEOUT");
  int64_t t = kDefaultTimeoutSeconds;
  if (given && !command_line::ParseNumber(given, 1, 86400, &t, why)) {
    *why = "VEXA_DOSBOX_TIMEOUT: " + *why;
    return false;
  }
  *seconds = static_cast<int>(t);
  return true;
}

>>>>>>> main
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
<<<<<<< HEAD
  if (!extras.input.empty() && !stage.Write("INPUT.BIN", extras.input))
    return Fail(kExitDosboxFailed, "cannot write the installer's input");
  if (!stage.Write("RUN.BAT", BatchFile(RunBatch(plan, extras, !extras.input.empty()))) ||
      !stage.Write("dosbox.conf", Configuration(cfg.scripted, extras.settings, plan.helperDrive, stage.dir)))
=======

  // The batch file: mounts, the extras, the helper, the start
  //    directory, a clear screen (blank in 07h, cursor at the upper left,
  //    as the host engine starts), the installer, its exit code.
  std::string h = std::string(1, helperDrive) + ":\\";
  std::vector<std::string> autoexec = {"@echo off"};
  for (auto& [letter, folder] : drives)
    autoexec.push_back(images.count(letter) ? ImageMountLine(letter, folder)
                                            : MountLine(letter, fs::absolute(folder).string(), cfg));
  if (!drives.count(runDrive)) autoexec.push_back(MountLine(runDrive, installerDir, cfg));
  for (const std::string& line : extras.before) autoexec.push_back(WithDrive(line, helperDrive));
  autoexec.push_back(h + kHelper + " " + h + "KEYS.BIN " + h + "CAPTURE.BIN " + h + "RANOUT.FLG");
  std::string start = cfg.start;
  char startDrive = start.size() >= 2 && start[1] == ':' ? UpperCase(start[0]) : 'A';
  std::string startDir = start.size() >= 2 && start[1] == ':' ? start.substr(2) : start;
  autoexec.push_back(std::string(1, startDrive) + ":");
  autoexec.push_back("cd " + BatchText(startDir.empty() || startDir[0] != '\\' ? "\\" + startDir : startDir));
  autoexec.push_back("cls");
  std::string redirect;
  if (!extras.input.empty()) {
    if (!WriteAll(stage.dir + "/INPUT.BIN", extras.input))
      return Fail(kExitDosboxFailed, "cannot write the installer's input");
    redirect = " < " + h + "INPUT.BIN";
  }
  std::string run = std::string(1, runDrive) + ":\\" + BatchText(dosName);
  // Nothing on the image by that name: DOS would say so on its screen and
  // leave ERRORLEVEL as it was. (The redirection writes its file whatever
  // the condition, so the flag is what the file holds.)
  if (onImage) autoexec.push_back("if not exist " + run + " echo 1>>" + h + "NOFILE.TXT");
  autoexec.push_back(run + args + redirect);
  for (const std::string& line : ErrorlevelLines(h + "EXIT.TXT")) autoexec.push_back(line);
  for (const std::string& line : extras.after) autoexec.push_back(WithDrive(line, helperDrive));
  autoexec.push_back("exit");
  std::string batch;
  for (const std::string& line : autoexec) batch += line + "\r\n";
  std::vector<std::string> boot = {"@echo off",
                                   std::string("mount ") + helperDrive + " \"" + stage.dir + "\"",
                                   h + "RUN.BAT"};
  if (!WriteAll(stage.dir + "/RUN.BAT", batch) ||
      !WriteAll(stage.dir + "/dosbox.conf", Configuration(cfg.scripted, extras.settings, boot)))
>>>>>>> main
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
