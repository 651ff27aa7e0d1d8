/*
 * Picks the drive whose disks can be changed, steps it through its set and words the status line;
 * the disk number is kept in machine.drives, where 0 means an empty drive.
 */
#include "tools/vexarun/disk_swap.h"

#include "host_common/os/os.h"

namespace vexarun {

const char kShortScreenNote[] = "vexarun: 80 x 24, the installer's row 24 is not shown";

char SwapDrive(const host::Machine& machine) {
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (machine.drives.DisksOfDrive(letter) > 1) return letter;
  return 0;
}

void NextDisk(host::Machine& machine, char drive) {
  int disk = machine.drives.DiskInDrive(drive) + 1;
  // With three disks the order is 1, 2, 3, 0, 1.
  machine.ChangeDisk(drive, disk > machine.drives.DisksOfDrive(drive) ? 0 : disk);
}

std::string DiskStatus(const host::Machine& machine, char drive) {
  int disk = machine.drives.DiskInDrive(drive);
  // Only the last part of this path is shown, so the folder's name serves as the disk's label.
  std::string folder = machine.drives.HostPath(std::string(1, drive) + ":\\");
  return std::string("vexarun: ") + drive + ": " +
         (disk ? "disk " + std::to_string(disk) + " of " + std::to_string(machine.drives.DisksOfDrive(drive)) + " (" +
                     folder.substr(folder.find_last_of(os::Separators()) + 1) + ")"
               : std::string("empty")) +
         "; F12 changes the disk";
}

}  // namespace vexarun
