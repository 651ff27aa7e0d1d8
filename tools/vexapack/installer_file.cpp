#include "tools/vexapack/installer_file.h"

#include <unistd.h>

#include "pack/mz_header.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {

bool ReadFinishedInstaller(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  if (!ReadInstallerFile(path, bytes, error)) return false;
  pack::MzInfo info;
  std::string why;
  if (!pack::ReadMzHeader(*bytes, &info, &why) || !pack::CarriesPayload(*bytes, info)) {
    *error = path + ": is not an installer (an MZ program carrying a payload)";
    return false;
  }
  return true;
}

std::string ProgramFolder() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = '\0';
  std::string path = self;
  return path.substr(0, path.rfind('/'));
}

}  // namespace vexapack
