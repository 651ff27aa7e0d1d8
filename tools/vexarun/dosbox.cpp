// Running the installer in DOSBox. A private folder (the helper's drive)
// holds DOSBox's configuration, the compiled key script, the resident key
// helper and what comes back: the captures, the key-script flag and the
// installer's exit code, which the batch file writes from ERRORLEVEL.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "tools/common/command_line.h"
#include "tools/vexarun/disk_image_drive.h"
#include "tools/vexarun/dosbox_protocol.h"
#include "tools/vexarun/dosbox_run.h"
#include "tools/vexarun/terminal.h"

namespace vexarun {
namespace {

namespace fs = std::filesystem;

const char kHelper[] = "VEXAHELP.COM";
const int kDefaultTimeoutSeconds = 120;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAll(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  return static_cast<bool>(out);
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "vexarun: %s\n", message.c_str());
  return code;
}

// The program's own folder, where the build puts dos/VEXAHELP.COM beside.
std::string OwnFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  return fs::path(buf).parent_path().string();
}

std::string HelperPath() {
  const char* given = getenv("VEXA_DOS_HELPER");
  return given ? given : OwnFolder() + "/dos/" + kHelper;
}

// The dosbox program on PATH (or VEXA_DOSBOX), empty when there is none.
std::string FindDosbox() {
  const char* given = getenv("VEXA_DOSBOX");
  if (given) return access(given, X_OK) == 0 ? given : "";
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/dosbox";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The file name as DOS shows it: upper case 8.3, or empty when the host
// name is no DOS name (DOSBox would show it under a made-up short name).
std::string DosFileName(const std::string& name) {
  char dos[kDosNameMax + 1];
  if (name.size() > kDosNameMax) return "";
  bool ok = CheckDosName(name.data(), static_cast<uint16_t>(name.size()), dos, true) == kDosNameOk;
  return ok ? dos : "";
}

// "mount X "folder" -size ..." with the free space the host engine would
// report for that drive, so that both engines see the same numbers.
std::string MountLine(char letter, const std::string& folder) {
  std::string line = std::string("mount ") + letter + " \"" + folder + "\"";
  DiskSpace space;
  DiskFree(static_cast<uint8_t>(letter - 'A' + 1), &space);
  if (space.sectorsPerCluster != 0xFFFF && space.sectorsPerCluster > 0 &&
      space.sectorsPerCluster <= 255 && space.bytesPerSector > 0)
    line += " -size " + std::to_string(space.bytesPerSector) + "," +
            std::to_string(space.sectorsPerCluster) + "," + std::to_string(space.totalClusters) +
            "," + std::to_string(space.availableClusters);
  return line;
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

// Runs DOSBox to its end; false when it could not start or was stopped
// after timeout seconds.
bool RunDosbox(const std::string& dosbox, const std::string& stage, bool headless,
               int timeout, std::string* why) {
  std::string conf = stage + "/dosbox.conf", log = stage + "/dosbox.log";
  pid_t pid = fork();
  if (pid < 0) {
    *why = "cannot start DOSBox";
    return false;
  }
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    // DOSBox writes its default settings under HOME: keep them private.
    setenv("HOME", stage.c_str(), 1);
    if (headless) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    execl(dosbox.c_str(), "dosbox", "-conf", conf.c_str(), "-exit", static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int waited = 0;; waited += 20) {
    int status;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) {
      *why = "lost DOSBox";
      return false;
    }
    if (waited >= timeout * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      *why = "DOSBox did not finish within " + std::to_string(timeout) + " s";
      return false;
    }
    usleep(20000);
  }
}

int Timeout() {
  const char* given = getenv("VEXA_DOSBOX_TIMEOUT");
  int64_t t;
  std::string why;
  return given && command_line::ParseNumber(given, 1, 86400, &t, &why) ? static_cast<int>(t)
                                                                      : kDefaultTimeoutSeconds;
}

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
};

}  // namespace

int RunInDosbox(const Options& options, const host::Config& cfg) {
  return RunInDosbox(options, cfg, DosboxExtras());
}

int RunInDosbox(const Options& options, const host::Config& cfg, const DosboxExtras& extras) {
  // 1. The same checks as the host engine, whose drive state also answers
  //    the free-space questions below.
  std::string error;
  if (!host::Start(WithoutImages(cfg), &error)) return Fail(kExitUsage, error);
  std::map<char, std::string> images = ImageDrives(cfg);
  char imageDrive = 0;
  std::string dosName;
  bool onImage = InstallerOnImage(options.installer, images, &imageDrive, &dosName);
  struct stat st;
  if (!onImage && (stat(options.installer.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
    return Fail(kExitUsage, options.installer + ": no such file");
  fs::path installer = fs::absolute(options.installer);
  if (!onImage) dosName = DosFileName(installer.filename().string());
  if (dosName.empty())
    return Fail(kExitUsage, options.installer + ": DOSBox needs a DOS 8.3 file name");
  std::string args;
  for (const std::string& a : options.args) {
    if (a.find_first_of("<>|") != std::string::npos)
      return Fail(kExitUsage, "argument " + a + ": < > | cannot reach the installer through DOSBox");
    std::string escaped;
    for (char c : a) escaped += c == '%' ? std::string("%%") : std::string(1, c);
    args += " " + escaped;
  }
  std::string dosbox = FindDosbox();
  if (dosbox.empty()) return Fail(kExitNoDosbox, "dosbox is not installed (apt-get install dosbox)");
  std::string helper = HelperPath();
  if (access(helper.c_str(), R_OK) != 0) return Fail(kExitUsage, helper + ": key helper missing");

  // 2. Drive letters: the mapped folders, the installer's folder (A:
  //    unless A is mapped elsewhere) and the helper's folder.
  //    An installer on an image runs from the image's drive.
  std::map<char, std::string> drives = cfg.drives;
  std::string installerDir = installer.parent_path().string();
  char runDrive = onImage ? imageDrive : 'A';
  if (!drives.count('A') && !onImage) drives['A'] = installerDir;
  std::error_code ec;
  if (!onImage && !fs::equivalent(drives['A'], installerDir, ec)) {
    runDrive = 0;
    for (auto& [letter, folder] : drives)
      if (fs::equivalent(folder, installerDir, ec)) runDrive = letter;
  }
  char helperDrive = 0;
  for (char l = 'Y'; l >= 'D' && !helperDrive; --l)
    if (!drives.count(l)) helperDrive = l;
  if (!runDrive)
    for (char l = 'B'; l < helperDrive && !runDrive; ++l)
      if (!drives.count(l)) runDrive = l;
  if (!helperDrive || !runDrive) return Fail(kExitUsage, "no drive letter left for DOSBox's own use");

  // 3. The private folder and its files.
  Stage stage;
  char templ[] = "/tmp/vexarun-dosbox-XXXXXX";
  if (!mkdtemp(templ)) return Fail(kExitDosboxFailed, "cannot make a private folder in /tmp");
  stage.dir = templ;
  std::string keys = CompileKeys(cfg.keys, cfg.scripted && extras.input.empty());
  if (extras.clobberRegisters) keys[dosbox_protocol::kOptionsAt] |= dosbox_protocol::kClobberRegisters;
  if (keys.size() > dosbox_protocol::kMaxKeysBytes)
    return Fail(kExitUsage, "--keys " + options.keysFile + ": too long for the DOS key helper (" +
                                std::to_string(dosbox_protocol::kMaxKeysBytes) + " bytes compiled)");
  if (!WriteAll(stage.dir + "/KEYS.BIN", keys))
    return Fail(kExitDosboxFailed, "cannot write the compiled key script");
  fs::copy_file(helper, stage.dir + "/" + kHelper, ec);
  if (ec) return Fail(kExitDosboxFailed, helper + ": " + ec.message());

  // 4. The batch file: mounts, the extras, the helper, the start
  //    directory, a clear screen (blank in 07h, cursor at the upper left,
  //    as the host engine starts), the installer, its exit code.
  std::string h = std::string(1, helperDrive) + ":\\";
  std::vector<std::string> autoexec = {"@echo off"};
  for (auto& [letter, folder] : drives)
    autoexec.push_back(images.count(letter) ? ImageMountLine(letter, folder)
                                            : MountLine(letter, fs::absolute(folder).string()));
  if (!drives.count(runDrive)) autoexec.push_back(MountLine(runDrive, installerDir));
  for (const std::string& line : extras.before) autoexec.push_back(WithDrive(line, helperDrive));
  autoexec.push_back(h + kHelper + " " + h + "KEYS.BIN " + h + "CAPTURE.BIN " + h + "RANOUT.FLG");
  std::string start = cfg.start;
  char startDrive = start.size() >= 2 && start[1] == ':' ? UpperCase(start[0]) : 'A';
  std::string startDir = start.size() >= 2 && start[1] == ':' ? start.substr(2) : start;
  autoexec.push_back(std::string(1, startDrive) + ":");
  autoexec.push_back("cd " + (startDir.empty() || startDir[0] != '\\' ? "\\" + startDir : startDir));
  autoexec.push_back("cls");
  std::string redirect;
  if (!extras.input.empty()) {
    if (!WriteAll(stage.dir + "/INPUT.BIN", extras.input))
      return Fail(kExitDosboxFailed, "cannot write the installer's input");
    redirect = " < " + h + "INPUT.BIN";
  }
  autoexec.push_back(std::string(1, runDrive) + ":\\" + dosName + args + redirect);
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
    return Fail(kExitDosboxFailed, "cannot write the DOSBox configuration");

  // 5. The run and what came back.
  std::string why;
  if (!RunDosbox(dosbox, stage.dir, cfg.scripted, Timeout(), &why)) return Fail(kExitDosboxFailed, why);
  if (extras.inspect) extras.inspect(stage.dir);
  if (!options.screensDir.empty() &&
      SplitCaptures(ReadAll(stage.dir + "/CAPTURE.BIN"), options.screensDir) < 0)
    return Fail(kExitDosboxFailed, "the helper's captures are cut short");
  std::string code = ReadAll(stage.dir + "/EXIT.TXT");
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) code.pop_back();
  int64_t exitCode;
  if (!command_line::ParseNumber(code, 0, 255, &exitCode, &why)) {
    // DOSBox's last words, for a DOSBox that could not start at all.
    std::string log = ReadAll(stage.dir + "/dosbox.log");
    while (!log.empty() && std::isspace(static_cast<unsigned char>(log.back()))) log.pop_back();
    std::string last = log.substr(log.find_last_of('\n') == std::string::npos ? 0 : log.find_last_of('\n') + 1);
    return Fail(kExitDosboxFailed, "DOSBox ended without the installer's exit code" +
                                       (last.empty() ? std::string() : " (DOSBox: " + last + ")"));
  }
  if (access((stage.dir + "/RANOUT.FLG").c_str(), F_OK) == 0)
    std::fprintf(stderr, "vexarun: the key script ran out while the installer waits for a key\n");
  return static_cast<int>(exitCode);
}

}  // namespace vexarun
