// DOS drives on host folders: drive letters, a current directory per drive,
// DOS names (upper case, 8.3, looked up without regard to case).
#ifndef VEXA_PLATFORM_HOST_HOST_DRIVES_H
#define VEXA_PLATFORM_HOST_HOST_DRIVES_H

#include <map>
#include <string>
#include <vector>

#include "platform/host/host_control.h"

namespace host {

class Drives {
 public:
  // Maps the drives of cfg (A: on the installer's folder unless cfg maps A)
  // and enters its start directory. False with a message in error when a
  // drive's folder or the start directory does not exist.
  bool Start(const Config& cfg, std::string* error);

  bool Mapped(char letter) const { return roots_.count(letter) != 0; }
  // The host folder of the disk in a mapped drive; empty when the drive is
  // empty.
  const std::string& Root(char letter) const { return roots_.at(letter); }
  // Current drive letter and its current directory ("\VEXA", "\" for root).
  char CurrentLetter() const { return current_; }
  std::string CurrentDirectory(char drive) const;
  // The host path of a DOS path, resolved against the current state; empty
  // when it cannot be resolved.
  std::string HostPath(const std::string& dosPath) const;
  // Resolves a DOS path to a host path. With forCreate, the last component
  // need not exist (its upper-cased DOS name is used). False when a drive is
  // unknown, a name is not a valid DOS name, or a directory on the way does
  // not exist. leafName receives the last component's DOS name.
  bool ResolvePath(const std::string& dosPath, bool forCreate, std::string* hostPath,
                   std::string* leafName = nullptr) const;

  // The DOS path under which a drive reaches the host file hostFile, from
  // the drive whose disk holds it the fewest folders down (A: first among
  // equals): "A:\INSTALL.EXE", "C:\SETUP\INSTALL.EXE". Empty when no
  // drive reaches it, or not under DOS names that lead back to it.
  std::string DosPathOf(const std::string& hostFile) const;

  // Maps the first free letter from B: to folder, as DOSBox mounts the
  // folder of an installer that no mapped drive holds; the letter, or 0
  // when none is free.
  char MapFreeLetter(const std::string& folder);

  // Drives that take a set of disks (Config::disks). Puts disk number disk
  // (from 1) of the drive's set into the drive, or leaves the drive empty
  // (not ready) for 0; the drive's current directory becomes its root, as
  // on a changed floppy. taken receives the folder of the disk taken out
  // (empty for none). A drive without a set has disk 1, its folder. False
  // when the drive has no such disk.
  bool ChangeDisk(char letter, int disk, std::string* taken);
  // The disk in the drive (from 1), 0 when it is empty.
  int DiskInDrive(char letter) const;
  // The count of disks in the drive's set: 1 for a drive without a set, 0
  // for a drive that is not mapped.
  int DisksOfDrive(char letter) const;

  // The DOS services on the drives (dos_services.h).
  void Select(char letter);
  bool ChangeDir(const std::string& path);
  bool MakeDir(const std::string& path) const;

 private:
  using Parts = std::vector<std::string>;
  bool ParseDos(const std::string& path, char* drive, Parts* parts) const;
  bool Resolve(char drive, const Parts& parts, bool forCreate, std::string* hostPath) const;

  // The folder of the disk in each drive; empty for an empty drive.
  std::map<char, std::string> roots_;
  std::map<char, std::vector<std::string>> sets_;
  std::map<char, int> disk_;  // the disk in the drive, from 1; 0 for none
  std::map<char, Parts> cwd_;
  char current_ = 'A';
};

}  // namespace host

#endif
