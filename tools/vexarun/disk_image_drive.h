// Disk images as DOS drives: a --drive X=FILE whose FILE is a floppy image
// is mounted with DOSBox's imgmount instead of as a folder, and the
// installer may be named by its DOS path on it. The host engine takes each
// image as a folder of its files, unpacked by vexarun's own FAT12 reader,
// with the image's capacity and free space.
#ifndef VEXA_TOOLS_VEXARUN_DISK_IMAGE_DRIVE_H
#define VEXA_TOOLS_VEXARUN_DISK_IMAGE_DRIVE_H

#include <map>
#include <string>

#include "platform/host/host_control.h"
#include "tools/common/fat12_reader.h"

namespace vexarun {

// The drives of cfg that are disk images (regular files), by letter.
std::map<char, std::string> ImageDrives(const host::Config& cfg);
// cfg without its image drives and the sets that hold an image: what the
// host engine can check.
host::Config WithoutImages(const host::Config& cfg);

// True when installer is a DOS path "X:\NAME.EXT" on one of the image
// drives; then drive is X and dosName the path after "X:\", upper-cased.
bool InstallerOnImage(const std::string& installer, const std::map<char, std::string>& images, char* drive,
                      std::string* dosName);

// Reads the floppy image at path whole into bytes and disk. False with one
// line in why: "PATH: is not a floppy image vexarun can read (REASON)", or
// why it cannot be read.
bool ReadFloppyImage(const std::string& path, std::vector<uint8_t>* bytes, fat12::Disk* disk, std::string* why);

// What DOS's free-space call answers for disk.
DiskSpace SpaceOf(const fat12::Disk& disk);

// A private folder in the system's temporary folder (/tmp) for the
// unpacked images, removed with it.
struct UnpackedImages {
  std::string dir;
  ~UnpackedImages();
};

// Replaces every image among cfg's drives and sets of disks by a folder in
// unpacked (made here) holding the image's files and folders (names in
// CP437 shown as UTF-8). A drive that holds one image (not a set of
// disks) reports that image's capacity and free space (unless --disk-free gave
// its own), and the installer's writes to it are held to that free space
// (Config::sizedDrives). What the installer writes there does not reach
// the image. False with the image and the fault in error.
bool UnpackImages(host::Config* cfg, UnpackedImages* unpacked, std::string* error);

// The host path of the DOS path dosName ("SUB\INSTALL.EXE") below folder,
// each name found without regard to case; empty when there is none.
std::string FindOnDisk(const std::string& folder, const std::string& dosName);

}  // namespace vexarun

#endif
