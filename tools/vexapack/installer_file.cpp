/*
 * Loads a file whole and accepts it only when its MZ layout checks out and a payload is found in
 * it.
 */
#include "tools/vexapack/installer_file.h"

#include "format/payload_rules.h"
#include "tools/common/whole_file.h"

namespace vexapack {

bool ReadFinishedInstaller(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  if (!whole_file::Read(path, bytes, error)) return false;
  MzLayout info;
  // Both checks share info, so the layout check has to run first; || stops there if it fails.
  if (CheckMzLayout(bytes->data(), static_cast<uint32_t>(bytes->size()), &info) != MzFault::kNone ||
      FindPayload(bytes->data(), static_cast<uint32_t>(bytes->size()), &info) != PayloadFault::kNone) {
    *error = path + ": is not an installer (an MZ program carrying a payload)";
    return false;
  }
  return true;
}

}  // namespace vexapack
