#include "tools/vexapack/verify_installer.h"

#include "tools/vexapack/payload_walk.h"

namespace vexapack {

int VerifyInstaller(const std::string& path, std::FILE* out, std::FILE* err) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err)) return 1;
  if (w.damaged) {
    std::fprintf(err, "%s\n", DamageLine(path, w).c_str());
    return 1;
  }
  std::fprintf(out, "%s: sound: %zu files, payload from offset %u to the terminator at %zu\n", path.c_str(),
               w.files.size(), w.payloadOffset, w.terminatorOffset);
  return 0;
}

}  // namespace vexapack
