#include "tools/vexapack/installer_file.h"

#include "pack/mz_header.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {

bool ReadFinishedInstaller(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  if (!ReadInstallerFile(path, bytes, error)) return false;
  MzLayout info;
  std::string why;
  if (!pack::ReadMzHeader(*bytes, &info, &why) || !pack::CarriesPayload(*bytes, info)) {
    *error = path + ": is not an installer (an MZ program carrying a payload)";
    return false;
  }
  return true;
}

}  // namespace vexapack
