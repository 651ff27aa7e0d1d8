// Setting up the host machine and running the program (ProgramMain) on it.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "format/upper_case.h"
#include "host_common/os/os.h"
#include "platform/command_tail.h"
#include "platform/host/host_machine.h"
#include "platform/host/program_texts.h"
#include "platform/program_main.h"
#include "platform/video.h"

namespace host {

ProductTexts DefaultProductTexts() {
  // Taken before any run changes the block.
  static const ProductTexts defaults = *ProgramTexts();
  return defaults;
}

void LoadProductTexts(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> exe;
  if (file) exe.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  int32_t block = FindProductBlock(exe.data(), static_cast<uint32_t>(exe.size()), 0);
  *ProgramTexts() = DefaultProductTexts();
  if (block >= 0) std::memcpy(ProgramTexts(), &exe[static_cast<size_t>(block)], kProductTextsSize);
}

bool Machine::Start(const Config& cfg, std::string* error) {
  config = cfg;
  events.clear();
  polls = 0;
  end = EndKind::kExit;
  startedProgram.clear();
  refusedProgram.clear();
  nextLine = 0;
  typed.clear();
  typedRead = 0;
  captures_ = 0;
  files.CloseAll();
  heap.FreeAll();
  screen.Reset(cfg.startAttribute, cfg.startColumn, cfg.startRow);
  std::string why;
  if (!drives.Start(cfg, &why)) {
    if (error) *error = why;
    return false;
  }
  // The program runs as the drive that holds it names it; as DOSBox does,
  // its folder gets the first free letter from B: when no drive holds it.
  // A file that is missing is the program's own affair (it cannot open
  // itself); one that no DOS name reaches cannot run.
  programPath = cfg.installerPath.empty() ? "" : drives.DosPathOf(cfg.installerPath);
  os::FileInfo named;
  if (programPath.empty() && !cfg.installerPath.empty() && os::Info(cfg.installerPath, &named)) {
    size_t cut = cfg.installerPath.find_last_of(os::Separators());
    std::string folder = cut == std::string::npos ? "." : cut == 0 ? cfg.installerPath.substr(0, 1)
                                                                    : cfg.installerPath.substr(0, cut);
    if (drives.MapFreeLetter(folder)) programPath = drives.DosPathOf(cfg.installerPath);
    if (programPath.empty()) {
      if (error) *error = cfg.installerPath + ": no drive reaches this file by a DOS name";
      return false;
    }
  }
  if (programPath.empty() && !cfg.installerPath.empty()) {
    std::string base = cfg.installerPath.substr(cfg.installerPath.find_last_of(os::Separators()) + 1);
    for (char& c : base) c = UpperCase(c);
    programPath = "A:\\" + base;
  }
  LoadProductTexts(cfg.installerPath);
  if (!cfg.screensDir.empty()) os::MakeFolder(cfg.screensDir);
  Binding self(*this);
  StartConsole();
  return true;
}

int Machine::Run(const std::vector<std::string>& args) {
  Binding self(*this);
  // The command tail of a DOS program holds at most 126 characters.
  char tail[128] = {0};
  std::string joined;
  for (const auto& a : args) joined += (joined.empty() ? "" : " ") + a;
  std::strncpy(tail, joined.c_str(), 126);
  const char* argv[64];
  argv[0] = programPath.c_str();
  int16_t argc = SplitCommandTail(tail, argv, 64);
  end = EndKind::kExit;
  try {
    Terminate(ProgramMain(argc, argv));
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
}

}  // namespace host
