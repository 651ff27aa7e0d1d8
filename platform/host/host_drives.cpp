// DOS drives on host folders: drive letters, a current directory per
// drive, DOS names (upper case, 8.3, looked up without regard to case), and
// the directory and disk services on top of them.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <map>

#include "format/dos_name.h"
#include "platform/dos_services.h"
#include "platform/host/faults.h"
#include "platform/host/host_state.h"

namespace host {
namespace {

struct Drives {
  // The folder of the disk in each drive; empty for an empty drive.
  std::map<char, std::string> roots;
  std::map<char, std::vector<std::string>> sets;
  std::map<char, int> disk;  // the disk in the drive, from 1; 0 for none
  std::map<char, std::vector<std::string>> cwd;
  char current = 'A';
};
Drives drives;

bool IsDir(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The DOS form of one name (upper case, longer parts cut to 8.3, as DOS
// does); false when it cannot be a DOS name.
bool DosName(const std::string& raw, std::string* out) {
  char name[kDosNameMax + 1];
  if (raw.size() > 0xFFFF || CutDosName(raw.data(), static_cast<uint16_t>(raw.size()), name) < 0) return false;
  *out = name;
  return true;
}

// Splits a DOS path into its drive and its absolute components.
bool ParseDos(const std::string& path, char* drive, std::vector<std::string>* parts) {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  *drive = drives.current;
  size_t i = 0;
  if (p.size() >= 2 && p[1] == ':') {
    *drive = UpperCase(p[0]);
    if (!drives.roots.count(*drive)) return false;
    i = 2;
  }
  if (i < p.size() && p[i] == '\\') {
    parts->clear();
  } else {
    *parts = drives.cwd[*drive];
  }
  while (i <= p.size()) {
    size_t end = p.find('\\', i);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts->empty()) return false;
      parts->pop_back();
      continue;
    }
    std::string name;
    if (!DosName(part, &name)) return false;
    parts->push_back(name);
  }
  return true;
}

// The entry of folder whose DOS name is name, or empty.
std::string FindEntry(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* e = readdir(dir)) {
    std::string entry = e->d_name;
    std::string dos;
    if (entry == "." || entry == ".." || !DosName(entry, &dos)) continue;
    if (dos == name) {
      found = entry;
      // An entry already in DOS form wins over one that only cuts to it.
      if (entry == name) break;
    }
  }
  closedir(dir);
  return found;
}

bool Resolve(char drive, const std::vector<std::string>& parts, bool forCreate,
             std::string* hostPath) {
  std::string path = drives.roots[drive];
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    if (!IsDir(path)) return false;
    std::string entry = FindEntry(path, parts[k]);
    if (entry.empty()) {
      if (!(last && forCreate)) return false;
      entry = parts[k];
    }
    path += "/" + entry;
  }
  *hostPath = path;
  return true;
}

void CountClusters(unsigned long long bytes, uint16_t spc, uint16_t* clusters) {
  unsigned long long n = bytes / (512ull * spc);
  *clusters = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

}  // namespace

void ResetDrives(const Config& cfg, std::string* error, bool* ok) {
  drives = Drives();
  *ok = true;
  std::map<char, std::string> roots = cfg.drives;
  if (!roots.count('A') && !cfg.installerPath.empty()) {
    size_t slash = cfg.installerPath.rfind('/');
    roots['A'] = slash == std::string::npos ? "." : cfg.installerPath.substr(0, slash);
    if (roots['A'].empty()) roots['A'] = "/";
  }
  for (auto& [letter, folder] : roots) {
    std::vector<std::string> set = {folder};
    if (cfg.disks.count(letter) && !cfg.disks.at(letter).empty()) set = cfg.disks.at(letter);
    for (const std::string& disk : set)
      if (!IsDir(disk)) {
        *error = std::string("drive ") + letter + ": folder " + disk + " does not exist";
        *ok = false;
        return;
      }
    drives.roots[letter] = set[0];
    drives.sets[letter] = set;
    drives.disk[letter] = 1;
    drives.cwd[letter] = {};
  }
  if (drives.roots.empty()) return;
  char drive;
  std::vector<std::string> parts;
  std::string hostPath;
  if (!ParseDos(cfg.start, &drive, &parts) || !Resolve(drive, parts, false, &hostPath) ||
      !IsDir(hostPath)) {
    *error = "start directory " + cfg.start + " does not exist";
    *ok = false;
    return;
  }
  drives.current = drive;
  drives.cwd[drive] = parts;
}

bool ResolvePath(const std::string& dosPath, bool forCreate, std::string* hostPath,
                 std::string* leafName) {
  char drive;
  std::vector<std::string> parts;
  if (!ParseDos(dosPath, &drive, &parts) || parts.empty()) return false;
  if (leafName) *leafName = parts.back();
  return Resolve(drive, parts, forCreate, hostPath);
}

bool ChangeDisk(char letter, int disk) {
  auto set = drives.sets.find(letter);
  if (set == drives.sets.end() || disk < 0 || disk > static_cast<int>(set->second.size())) return false;
  if (!drives.roots[letter].empty()) CloseFilesUnder(drives.roots[letter]);
  drives.roots[letter] = disk == 0 ? std::string() : set->second[disk - 1];
  drives.disk[letter] = disk;
  drives.cwd[letter] = {};
  return true;
}

int DiskInDrive(char letter) { return drives.disk.count(letter) ? drives.disk[letter] : 0; }

int DisksOfDrive(char letter) {
  return drives.sets.count(letter) ? static_cast<int>(drives.sets[letter].size()) : 0;
}

char CurrentDriveLetter() { return drives.current; }

std::string CurrentDirectory(char drive) {
  std::string s;
  for (auto& part : drives.cwd[drive]) s += "\\" + part;
  return s.empty() ? "\\" : s;
}

std::string HostPath(const std::string& dosPath) {
  char drive;
  std::vector<std::string> parts;
  std::string path;
  if (!ParseDos(dosPath, &drive, &parts) || !Resolve(drive, parts, false, &path)) return "";
  return path;
}

}  // namespace host

using host::drives;

int16_t CurrentDrive() { return static_cast<int16_t>(drives.current - 'A'); }

void SelectDrive(int16_t drive) {
  if (drive < 0 || drive > 25) return;
  char letter = static_cast<char>('A' + drive);
  if (drives.roots.count(letter)) drives.current = letter;
}

int16_t ChangeDir(const char* path) {
  char drive;
  std::vector<std::string> parts;
  std::string hostPath;
  if (!*path || host::CurrentFaults().failChangeDir.count(path) ||
      !host::ParseDos(path, &drive, &parts) ||
      !host::Resolve(drive, parts, false, &hostPath) || !host::IsDir(hostPath))
    return -1;
  drives.cwd[drive] = parts;
  return 0;
}

int16_t MakeDir(const char* path) {
  char drive;
  std::vector<std::string> parts;
  std::string hostPath;
  if (!host::ParseDos(path, &drive, &parts) || parts.empty() ||
      !host::Resolve(drive, parts, true, &hostPath))
    return -1;
  struct stat st;
  if (stat(hostPath.c_str(), &st) == 0) return -1;
  return mkdir(hostPath.c_str(), 0777) == 0 ? 0 : -1;
}

void DiskFree(uint8_t drive, DiskSpace* space) {
  char letter = drive == 0 ? drives.current : static_cast<char>('A' + drive - 1);
  *space = DiskSpace{0xFFFF, 0, 0, 0};
  if (drive > 26 || !drives.roots.count(letter)) return;
  auto fixed = host::M().config.diskFree.find(letter);
  if (fixed != host::M().config.diskFree.end()) {
    *space = fixed->second;
    return;
  }
  struct statvfs vfs;
  if (statvfs(drives.roots[letter].c_str(), &vfs) != 0) return;
  unsigned long long avail = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  unsigned long long total = static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize;
  // The smallest cluster of 512-byte sectors that counts the disk in 16 bits,
  // at most 64 sectors (32 KB), as DOS's own FAT16 drives have.
  uint16_t spc = 1;
  while (spc < 64 && total / (512ull * spc) > 0xFFFF) spc = static_cast<uint16_t>(spc * 2);
  space->sectorsPerCluster = spc;
  space->bytesPerSector = 512;
  host::CountClusters(avail, spc, &space->availableClusters);
  host::CountClusters(total, spc, &space->totalClusters);
}
