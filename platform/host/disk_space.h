// The DOS free-space answer (INT 21h AH=36h) for a host folder, shared by the
// host engine's DiskFree and the drives vexarun mounts in DOSBox, so that
// both engines report the same numbers.
#ifndef VEXA_PLATFORM_HOST_DISK_SPACE_H
#define VEXA_PLATFORM_HOST_DISK_SPACE_H

#include <cstdint>
#include <map>
#include <string>

#include "platform/dos_services.h"

namespace host {

// The answer for a disk of total bytes with available bytes free: 512-byte
// sectors in the smallest cluster (at most 64 sectors, 32 KB, as DOS's own
// FAT16 drives have) that counts the disk in 16 bits, cluster counts capped
// at FFFFh.
DiskSpace DiskSpaceOfBytes(unsigned long long available, unsigned long long total);

// The answer for drive letter on folder: the fixed answer given for the
// letter if there is one, else that of the file system holding folder;
// sectorsPerCluster FFFFh (DOS's "invalid drive") when it cannot be asked.
DiskSpace DriveDiskSpace(const std::map<char, DiskSpace>& fixed, char letter, const std::string& folder);

}  // namespace host

#endif
