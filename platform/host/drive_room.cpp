/*
 * Does the free-cluster arithmetic of sized drives: RoomOf finds the stored answer, BytesThatFit
 * measures a write against it without changing it, and Resize books the clusters a file gained or
 * lost.
 */
#include "platform/host/drive_room.h"

#include "format/upper_case.h"
#include "platform/host/host_machine.h"

namespace host {

char DriveLetterOf(const Machine& m, const char* path) {
  return path[0] && path[1] == ':' ? static_cast<char>(UpperCase(static_cast<uint8_t>(path[0])))
                                   : m.drives.CurrentLetter();
}

DiskSpace* RoomOf(Machine& m, char letter) {
  if (!m.config.sizedDrives.count(letter)) return nullptr;
  // The pointer leads into the machine's own map, so a change through it shows in the next
  // DiskFree answer.
  auto room = m.config.diskFree.find(letter);
  return room == m.config.diskFree.end() ? nullptr : &room->second;
}

uint32_t ClustersOf(const DiskSpace& space, uint64_t bytes) {
  uint64_t clusterBytes = static_cast<uint64_t>(space.sectorsPerCluster) * space.bytesPerSector;
  return clusterBytes ? static_cast<uint32_t>((bytes + clusterBytes - 1) / clusterBytes) : 0;
}

uint16_t BytesThatFit(const DiskSpace& space, uint64_t size, uint64_t pos, uint16_t count) {
  uint64_t end = pos + count;
  if (end <= size) return count;
  uint32_t have = ClustersOf(space, size);
  if (ClustersOf(space, end) - have <= space.availableClusters) return count;
  uint64_t clusterBytes = static_cast<uint64_t>(space.sectorsPerCluster) * space.bytesPerSector;
  // A 1,000-byte file with 3 free clusters of 1,024 bytes can grow to 4,096, so 3,200 bytes
  // written at 1,000 are cut to 3,096.
  uint64_t last = (static_cast<uint64_t>(have) + space.availableClusters) * clusterBytes;
  return last > pos ? static_cast<uint16_t>(last - pos) : 0;
}

void Resize(DiskSpace* space, uint64_t oldSize, uint64_t newSize) {
  // Signed, as a shrinking file takes a negative count.
  int64_t taken = static_cast<int64_t>(ClustersOf(*space, newSize)) - ClustersOf(*space, oldSize);
  int64_t left = static_cast<int64_t>(space->availableClusters) - taken;
  if (left < 0) left = 0;
  if (left > space->totalClusters) left = space->totalClusters;
  space->availableClusters = static_cast<uint16_t>(left);
}

}  // namespace host
