#include "installer/free_space.h"

int32_t FreeSpaceKb(const DiskSpace* space) {
  uint32_t clusters = static_cast<uint32_t>(space->sectorsPerCluster) * space->availableClusters;
  uint32_t bytesPerSector = space->bytesPerSector;
  // Below 2^31 bytes the plain product holds the whole figure.
  if (bytesPerSector == 0 || clusters <= 0x7FFFFFFFu / bytesPerSector)
    return static_cast<int32_t>(clusters * bytesPerSector / 1024);
  // Otherwise split the sector count at 1024: clusters x bps / 1024 =
  // high x bps + low x bps / 1024, where low x bps stays below 2^26.
  uint32_t high = clusters / 1024;
  uint32_t low = clusters % 1024;
  uint32_t rest = low * bytesPerSector / 1024;
  if (high > (kMaxFreeKb - rest) / bytesPerSector) return kMaxFreeKb;
  return static_cast<int32_t>(high * bytesPerSector + rest);
}

bool SpaceSuffices(int32_t freeKb, int32_t requiredKb) {
  return freeKb >= requiredKb || freeKb >= kLargestReportedKb;
}
