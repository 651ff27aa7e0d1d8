// The free space of a drive in KB, from what DiskFree reports.
#ifndef VEXA_INSTALLER_FREE_SPACE_H
#define VEXA_INSTALLER_FREE_SPACE_H

#include <stdint.h>

#include "platform/dos_services.h"

enum { kMaxFreeKb = 0x7FFFFFFF };

// sectors per cluster x available clusters x bytes per sector / 1024,
// rounded down. Exact for every answer DiskFree can give, with no wider
// arithmetic than 32 bits; a drive of 2^31 KB or more counts as kMaxFreeKb.
int32_t FreeSpaceKb(const DiskSpace* space);

#endif
