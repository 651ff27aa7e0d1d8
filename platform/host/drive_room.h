// The room of a drive whose size is known (an image as a drive): the free
// clusters its DiskFree answer counts, taken by what the installer writes
// there and given back by what it deletes, so that a full disk comes short
// on the host engine where it would on DOS.
#ifndef VEXA_PLATFORM_HOST_DRIVE_ROOM_H
#define VEXA_PLATFORM_HOST_DRIVE_ROOM_H

#include <cstdint>

#include "platform/dos_services.h"

namespace host {

class Machine;

// The drive letter of DOS path (its own, or the current drive's).
char DriveLetterOf(const Machine& m, const char* path);
// The room of drive letter when it is one of Config::sizedDrives (its
// diskFree answer, which the machine keeps up to date); nullptr otherwise.
DiskSpace* RoomOf(Machine& m, char letter);

// The clusters of space a file of bytes takes.
uint32_t ClustersOf(const DiskSpace& space, uint64_t bytes);

// How many of count bytes written at pos into a file of size bytes fit the
// free clusters of space (all of them when the write does not grow it).
uint16_t BytesThatFit(const DiskSpace& space, uint64_t size, uint64_t pos, uint16_t count);

// Counts a file that went from oldSize to newSize bytes (a new file from
// 0, a deleted one to 0) against the free clusters of space.
void Resize(DiskSpace* space, uint64_t oldSize, uint64_t newSize);

}  // namespace host

#endif
