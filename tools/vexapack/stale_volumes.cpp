/*
 * Derives the volume names that belong to an output path and deletes the files there whose content
 * proves them to be volumes. A removal that fails becomes a warning, and the loop goes on to the
 * next number.
 */
#include "tools/vexapack/stale_volumes.h"

#include <cerrno>
#include <cstring>

#include "format/volume_format.h"
#include "host_common/os/os.h"
#include "tools/vexapack/fault_line.h"

namespace vexapack {
namespace {

// True when the regular file at path begins with a volume header.
bool IsVolumeFile(const std::string& path) {
  os::FileInfo info;
  if (!os::Info(path, &info) || info.kind != os::Kind::kFile) return false;
  int fd = os::OpenRead(path);
  if (fd < 0) return false;
  uint8_t head[kVolumeHeaderSize];
  int64_t n = os::Read(fd, head, sizeof head);
  os::Close(fd);
  VolumeHeader h;
  // A file shorter than a header is rejected before its partly filled buffer is parsed.
  return n == static_cast<int64_t>(sizeof head) && ReadVolumeHeader(head, &h);
}

}  // namespace

std::vector<std::string> RemoveStaleVolumes(const std::string& output, uint16_t from, std::FILE* report) {
  size_t leaf = output.find_last_of(os::Separators());
  leaf = leaf == std::string::npos ? 0 : leaf + 1;
  // Searching from leaf keeps a dot in a folder name out of it: out/v1.2/setup.exe gives
  // out/v1.2/setup. The first dot of the name cuts, so setup.en.exe gives setup; without a dot the
  // whole path stays.
  std::string base = output.substr(0, output.find('.', leaf));
  std::vector<std::string> warnings;
  for (unsigned number = from; number <= kMaxVolumes; ++number) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03u", number);
    std::string path = base + extension;
    // A gap in the numbers does not end the search.
    if (!IsVolumeFile(path)) continue;
    if (os::Remove(path)) {
      if (report) std::fprintf(report, "%s: removed, a volume of an earlier, longer set\n", path.c_str());
    } else {
      warnings.push_back(SystemFault(path, "a volume of an earlier, longer set, is left beside the new one: "
                                           "cannot be removed"));
    }
  }
  return warnings;
}

}  // namespace vexapack
