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

// DOS reports the free space of a larger drive as 2 GB less 32 KB (FAT32
// under DOS 7; DOSBox and older drives report less still), so a figure of
// that much says only "at least this".
enum { kLargestReportedKb = 2097120 };

// Whether a drive reporting freeKb holds a product of requiredKb: equal
// space is enough, and a drive reporting kLargestReportedKb or more may hold
// more than it says, so no product is too large for it.
bool SpaceSuffices(int32_t freeKb, int32_t requiredKb);

#endif
