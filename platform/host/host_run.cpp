// Setting up the host emulation and running the installer on it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "installer/install_run.h"
#include "platform/command_tail.h"
#include "platform/host/faults.h"
#include "platform/host/host_state.h"
#include "platform/host/screen_model.h"
#include "platform/upper_case.h"
#include "platform/video.h"

namespace host {

Machine& M() {
  static Machine machine;
  return machine;
}

Faults& CurrentFaults() {
  static Faults faults;
  return faults;
}

Hooks& CurrentHooks() { return M().hooks; }

void Record(Event::Kind kind, uint16_t value) { M().events.push_back(Event{kind, value}); }

const std::vector<Event>& Events() { return M().events; }
int PollCount() { return static_cast<int>(M().polls); }
EndKind LastEnd() { return M().end; }
std::string StartedProgram() { return M().startedProgram; }
std::string RefusedProgram() { return M().refusedProgram; }

void TakeCapture() {
  SyncCursor();
  if (M().config.screensDir.empty()) return;
  char name[16];
  std::snprintf(name, sizeof name, "%04d", ++M().captures);
  std::string base = M().config.screensDir + "/" + name;
  std::ofstream(base + ".scr", std::ios::binary) << CaptureBytes();
  std::ofstream(base + ".txt", std::ios::binary) << CaptureText();
}

bool Start(const Config& cfg, std::string* error) {
  Hooks hooks = M().hooks;
  M() = Machine();
  M().hooks = hooks;
  M().config = cfg;
  CurrentFaults() = Faults();
  CloseAllFiles();
  ResetMemory();
  ResetScreen(cfg.startAttribute, cfg.startColumn, cfg.startRow);
  bool ok = true;
  std::string why;
  ResetDrives(cfg, &why, &ok);
  if (!ok) {
    if (error) *error = why;
    return false;
  }
  std::string base = cfg.installerPath.substr(cfg.installerPath.rfind('/') + 1);
  for (char& c : base) c = UpperCase(c);
  M().programPath = cfg.installerPath.empty() ? "" : "A:\\" + base;
  if (!cfg.screensDir.empty()) mkdir(cfg.screensDir.c_str(), 0777);
  StartConsole();
  return true;
}

int RunInstaller(const std::vector<std::string>& args) {
  // The command tail of a DOS program holds at most 126 characters.
  char tail[128] = {0};
  std::string joined;
  for (const auto& a : args) joined += (joined.empty() ? "" : " ") + a;
  std::strncpy(tail, joined.c_str(), 126);
  const char* argv[64];
  argv[0] = M().programPath.c_str();
  int16_t argc = SplitCommandTail(tail, argv, 64);
  M().end = EndKind::kExit;
  try {
    Terminate(InstallRun(argc, argv));
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
}

}  // namespace host
