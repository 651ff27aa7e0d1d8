// The host setup on Windows: DOSBox for Windows on PATH, a window always,
// and the console font as a data file the tools carry beside them.
#include "tools/vexarun/host_setup.h"

#include "tools/common/data_files.h"

namespace vexarun {
namespace {

const char kFontName[] = "default8x16.psf.gz";

}  // namespace

bool CanOpenWindow(std::string*) { return true; }

std::string NoDosboxAdvice() {
  return "dosbox.exe is not on PATH (install DOSBox for Windows and add its folder to PATH, or name it with "
         "VEXA_DOSBOX)";
}

std::string ConsoleFontPath() {
  std::string found = data_files::Find(kFontName);
  return found.empty() ? kFontName : found;
}

std::string NoFontAdvice() { return "the tools carry it, but it is in neither " + data_files::Places(); }

}  // namespace vexarun
