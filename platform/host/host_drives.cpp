// DOS drives on host folders, and the directory and disk services on top of
// them.
#include "platform/host/host_drives.h"

#include <filesystem>
#include <vector>

#include "format/dos_name.h"
#include "host_common/os/os.h"
#include "platform/dos_services.h"
#include "platform/host/disk_space.h"
#include "platform/host/drive_room.h"
#include "platform/host/host_machine.h"

namespace host {
namespace {

// DOSBox's limits on a path, which the host engine keeps so that both
// engines refuse the same paths: at most 79 characters as given, and at
// most 80 from the root (its leading '\' counted, the drive not) for the
// directory or file it names. DOS itself keeps a directory's path to 64
// (format/dos_path_limit.h), which the installer keeps to.
enum { kGivenPathMax = 79, kPathFromRootMax = 80 };

bool IsDir(const std::string& path) {
  os::FileInfo info;
  return !path.empty() && os::Info(path, &info) && info.kind == os::Kind::kFolder;
}

// The DOS form of one name (upper case, longer parts cut to 8.3, as DOS
// does); false when it cannot be a DOS name.
bool DosName(const std::string& raw, std::string* out) {
  char name[kDosNameMax + 1];
  // The size is checked before the cast, as a longer one would wrap in 16 bits and only part of
  // the name would be judged.
  if (raw.size() > 0xFFFF || CutDosName(raw.data(), static_cast<uint16_t>(raw.size()), name) < 0) return false;
  *out = name;
  return true;
}

// The entry of folder whose DOS name is name, or empty.
std::string FindEntry(const std::string& folder, const std::string& name) {
  std::vector<std::string> entries;
  if (!os::ListFolder(folder, &entries)) return "";
  std::string found;
  for (const std::string& entry : entries) {
    std::string dos;
    if (!DosName(entry, &dos)) continue;
    if (dos == name) {
      // Without an exact match the last listed entry that cuts to name stays, so the listing order
      // decides between two long names.
      found = entry;
      // An entry already in DOS form wins over one that only cuts to it.
      if (entry == name) break;
    }
  }
  return found;
}

}  // namespace

// Splits a DOS path into its drive and its absolute components; false for
// a path past the limits above.
bool Drives::ParseDos(const std::string& path, char* drive, Parts* parts) const {
  // Counts the text as given, drive letter and dots included, before anything is resolved.
  if (path.size() > kGivenPathMax) return false;
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  *drive = current_;
  size_t i = 0;
  if (p.size() >= 2 && p[1] == ':') {
    *drive = UpperCase(p[0]);
    if (!Mapped(*drive)) return false;
    i = 2;
  }
  if (i < p.size() && p[i] == '\\') {
    parts->clear();
  } else {
    // A path without a leading backslash starts in the named drive's own directory: C:OLD is
    // looked up from C's directory even while D is current.
    auto dir = cwd_.find(*drive);
    *parts = dir == cwd_.end() ? Parts() : dir->second;
  }
  // At i == p.size() the part is empty and is skipped, which covers an empty path, a bare drive
  // and a trailing backslash.
  while (i <= p.size()) {
    size_t end = p.find('\\', i);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Going above the root fails the whole path instead of staying at the root.
      if (parts->empty()) return false;
      parts->pop_back();
      continue;
    }
    std::string name;
    if (!DosName(part, &name)) return false;
    parts->push_back(name);
  }
  // The root alone counts 1 for its backslash; \GAMES\OLD counts 6 + 4 = 10.
  size_t fromRoot = parts->empty() ? 1 : 0;
  for (const std::string& part : *parts) fromRoot += 1 + part.size();
  return fromRoot <= kPathFromRootMax;
}

// Walks down from the drive's root, matching each DOS name to a real entry, so the result keeps
// the host's spelling: \GAMES\OLD may end in /Games/old. Only the folders on the way are checked,
// so the last entry may be a file. With no parts it returns the root as it stands, even the empty
// one of an empty drive, so Start and ChangeDir test the result with IsDir.
bool Drives::Resolve(char drive, const Parts& parts, bool forCreate, std::string* hostPath) const {
  auto root = roots_.find(drive);
  if (root == roots_.end()) return false;
  std::string path = root->second;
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

// Tries each drive and builds a candidate path from the DOS forms of the names between its root
// and the file. Both ends are made canonical first, so that links and relative paths do not hide
// that the file lies under the root.
std::string Drives::DosPathOf(const std::string& hostFile) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = fs::canonical(hostFile, ec);
  if (ec) return "";
  std::string found;
  size_t fewest = 0;
  for (const auto& [letter, root] : roots_) {
    fs::path top = root.empty() ? fs::path() : fs::canonical(root, ec);
    if (top.empty() || ec) continue;
    fs::path rest = file.lexically_relative(top);
    // A relative path that begins with ".." leaves this drive's folder, so the drive does not hold
    // the file.
    if (rest.empty() || *rest.begin() == "..") continue;
    // Each name on the way in its DOS form, which must lead back to it.
    std::string dos = std::string(1, letter) + ":";
    fs::path folder = top;
    size_t depth = 0;
    bool named = true;
    for (const fs::path& part : rest) {
      std::string name;
      // Two host names can cut to the same DOS name; the name counts only if looking it up gives
      // this very entry.
      named = named && DosName(part.string(), &name) && FindEntry(folder.string(), name) == part.string();
      dos += "\\" + name;
      folder /= part;
      ++depth;
    }
    std::string back;
    // Resolving the finished path also applies the length limits of ParseDos, so a file too deep
    // for a DOS path is not reported.
    if (!named || !ResolvePath(dos, false, &back) || !fs::equivalent(back, file, ec)) continue;
    // The map runs in letter order and the comparison is strict, so the lower letter wins a tie.
    if (found.empty() || depth < fewest) {
      found = dos;
      fewest = depth;
    }
  }
  return found;
}

char Drives::MapFreeLetter(const std::string& folder) {
  for (char letter = 'B'; letter <= 'Z'; ++letter)
    if (!Mapped(letter)) {
      // The four maps are filled together: Mapped looks in roots_, ChangeDisk and DisksOfDrive in
      // sets_, DiskInDrive in disk_ and ParseDos in cwd_.
      roots_[letter] = folder;
      sets_[letter] = {folder};
      disk_[letter] = 1;
      cwd_[letter] = {};
      return letter;
    }
  return 0;
}

bool Drives::Start(const Config& cfg, std::string* error) {
  *this = Drives();
  std::map<char, std::string> roots = cfg.drives;
  if (!roots.count('A') && !cfg.installerPath.empty()) {
    size_t slash = cfg.installerPath.find_last_of(os::Separators());
    roots['A'] = slash == std::string::npos ? "." : cfg.installerPath.substr(0, slash);
    // For /INSTALL.EXE the text before the slash is empty, which means the host's root folder.
    if (roots['A'].empty()) roots['A'] = "/";
  }
  for (auto& [letter, folder] : roots) {
    std::vector<std::string> set = {folder};
    // A set that is not empty replaces the folder from cfg.drives, and each of its disks must
    // exist now, not only when it is put in.
    if (cfg.disks.count(letter) && !cfg.disks.at(letter).empty()) set = cfg.disks.at(letter);
    for (const std::string& disk : set)
      if (!IsDir(disk)) {
        if (error) *error = std::string("drive ") + letter + ": folder " + disk + " does not exist";
        return false;
      }
    roots_[letter] = set[0];
    sets_[letter] = set;
    disk_[letter] = 1;
    cwd_[letter] = {};
  }
  // Without drives there is nothing to enter, so cfg.start is not looked at.
  if (roots_.empty()) return true;
  char drive;
  Parts parts;
  std::string hostPath;
  // Needs the maps filled above, as ParseDos refuses a letter that is not mapped and Resolve
  // starts from its root.
  if (!ParseDos(cfg.start, &drive, &parts) || !Resolve(drive, parts, false, &hostPath) ||
      !IsDir(hostPath)) {
    if (error) *error = "start directory " + cfg.start + " does not exist";
    return false;
  }
  current_ = drive;
  cwd_[drive] = parts;
  return true;
}

bool Drives::ResolvePath(const std::string& dosPath, bool forCreate, std::string* hostPath,
                         std::string* leafName) const {
  char drive;
  Parts parts;
  // The root is refused here, having no last component to name; HostPath accepts it.
  if (!ParseDos(dosPath, &drive, &parts) || parts.empty()) return false;
  if (leafName) *leafName = parts.back();
  return Resolve(drive, parts, forCreate, hostPath);
}

bool Drives::ChangeDisk(char letter, int disk, std::string* taken) {
  auto set = sets_.find(letter);
  if (set == sets_.end() || disk < 0 || disk > static_cast<int>(set->second.size())) return false;
  *taken = roots_[letter];
  // Disk 0 leaves an empty root but keeps the letter in the map, so the drive stays mapped while
  // its paths no longer resolve.
  roots_[letter] = disk == 0 ? std::string() : set->second[disk - 1];
  disk_[letter] = disk;
  cwd_[letter] = {};
  return true;
}

// 0 stands for an unmapped drive as well as an empty one; DisksOfDrive tells them apart.
int Drives::DiskInDrive(char letter) const {
  auto disk = disk_.find(letter);
  return disk == disk_.end() ? 0 : disk->second;
}

int Drives::DisksOfDrive(char letter) const {
  auto set = sets_.find(letter);
  return set == sets_.end() ? 0 : static_cast<int>(set->second.size());
}

std::string Drives::CurrentDirectory(char drive) const {
  std::string s;
  auto dir = cwd_.find(drive);
  if (dir != cwd_.end())
    for (auto& part : dir->second) s += "\\" + part;
  return s.empty() ? "\\" : s;
}

std::string Drives::HostPath(const std::string& dosPath) const {
  char drive;
  Parts parts;
  std::string path;
  if (!ParseDos(dosPath, &drive, &parts) || !Resolve(drive, parts, false, &path)) return "";
  return path;
}

void Drives::Select(char letter) {
  if (Mapped(letter)) current_ = letter;
}

bool Drives::ChangeDir(const std::string& path) {
  char drive;
  Parts parts;
  std::string hostPath;
  if (path.empty() || !ParseDos(path, &drive, &parts) || !Resolve(drive, parts, false, &hostPath) ||
      !IsDir(hostPath))
    return false;
  // Sets the directory of the path's drive only; the current drive changes through Select.
  cwd_[drive] = parts;
  return true;
}

bool Drives::MakeDir(const std::string& path) const {
  char drive;
  Parts parts;
  std::string hostPath;
  if (!ParseDos(path, &drive, &parts) || parts.empty() || !Resolve(drive, parts, true, &hostPath))
    return false;
  os::FileInfo info;
  // Resolve also succeeds for a name already there, so an existing file or folder is turned down
  // here.
  if (os::Info(hostPath, &info)) return false;
  return os::MakeFolder(hostPath);
}

}  // namespace host

int16_t CurrentDrive() { return static_cast<int16_t>(host::Bound().drives.CurrentLetter() - 'A'); }

void SelectDrive(int16_t drive) {
  // Checked before the cast, so that only A to Z are asked for; Select then ignores letters
  // without a drive.
  if (drive >= 0 && drive <= 25) host::Bound().drives.Select(static_cast<char>('A' + drive));
}

int16_t ChangeDir(const char* path) {
  host::Machine& m = host::Bound();
  if (m.faults.failChangeDir.count(path) || m.DiskFaultAt(path, false)) return -1;
  return m.drives.ChangeDir(path) ? 0 : -1;
}

int16_t MakeDir(const char* path) {
  host::Machine& m = host::Bound();
  // A folder takes a cluster, which a full sized drive does not have.
  DiskSpace* room = host::RoomOf(m, host::DriveLetterOf(m, path));
  // Asked first, so a full drive fails before any folder is made, and the decrement below cannot
  // wrap under zero.
  if (room && room->availableClusters == 0) return -1;
  if (m.DiskFaultAt(path, true) || !m.drives.MakeDir(path)) return -1;
  // Taken only once the folder exists, so a failed call costs no room.
  if (room) --room->availableClusters;
  return 0;
}

int16_t CurrentDirLength() {
  const host::Drives& drives = host::Bound().drives;
  // The root has length 1, \GAMES has 6.
  return static_cast<int16_t>(drives.CurrentDirectory(drives.CurrentLetter()).size());
}

void DiskFree(uint8_t drive, DiskSpace* space) {
  const host::Machine& m = host::Bound();
  // 0 is the current drive and 1 is A, so 3 asks for C; CurrentDrive and SelectDrive count A as 0.
  char letter = drive == 0 ? m.drives.CurrentLetter() : static_cast<char>('A' + drive - 1);
  *space = DiskSpace{0xFFFF, 0, 0, 0};
  // Returning here leaves the invalid-drive answer just stored in space.
  if (drive > 26 || !m.drives.Mapped(letter)) return;
  *space = host::DriveDiskSpace(m.config.diskFree, letter, m.drives.Root(letter));
}
