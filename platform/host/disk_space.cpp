/*
 * Turns byte counts into the cluster counts of a DOS free-space answer, doubling the cluster until
 * the total fits in 16 bits or the cluster reaches 64 sectors.
 */
#include "platform/host/disk_space.h"

#include "host_common/os/os.h"

namespace host {
namespace {

uint16_t Clusters(unsigned long long bytes, uint16_t sectorsPerCluster) {
  unsigned long long n = bytes / (512ull * sectorsPerCluster);
  return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

}  // namespace

DiskSpace DiskSpaceOfBytes(unsigned long long available, unsigned long long total) {
  // A disk of 100,000,000 bytes has 97,656 clusters of 2 sectors, still too many; 4 sectors give
  // 48,828, which fits.
  uint16_t spc = 1;
  while (spc < 64 && total / (512ull * spc) > 0xFFFF) spc = static_cast<uint16_t>(spc * 2);
  return DiskSpace{spc, Clusters(available, spc), 512, Clusters(total, spc)};
}

DiskSpace DriveDiskSpace(const std::map<char, DiskSpace>& fixed, char letter, const std::string& folder) {
  auto given = fixed.find(letter);
  if (given != fixed.end()) return given->second;
  uint64_t available, total;
  if (!os::FreeSpace(folder, &available, &total)) return DiskSpace{0xFFFF, 0, 0, 0};
  return DiskSpaceOfBytes(available, total);
}

}  // namespace host
