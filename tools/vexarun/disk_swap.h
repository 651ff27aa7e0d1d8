// Changing the disks of a set while vexarun runs the installer in a
// terminal: F12 puts the next disk into the drive, and the terminal shows
// which disk is in. Shared by the terminal front ends of every host.
#ifndef VEXA_TOOLS_VEXARUN_DISK_SWAP_H
#define VEXA_TOOLS_VEXARUN_DISK_SWAP_H

#include <string>

#include "platform/host/host_machine.h"

namespace vexarun {

// What a terminal of 24 rows says about the row it leaves out.
extern const char kShortScreenNote[];

// The drive whose disks F12 changes: the first with a set of disks; 0
// when there is none, and F12 is then the installer's key.
char SwapDrive(const host::Machine& machine);

// The next disk of the set into the drive: after the last the drive is
// empty, then disk 1 again.
void NextDisk(host::Machine& machine, char drive);

// "vexarun: A: disk 2 of 3 (DISK2); F12 changes the disk", or "A: empty".
std::string DiskStatus(const host::Machine& machine, char drive);

}  // namespace vexarun

#endif
