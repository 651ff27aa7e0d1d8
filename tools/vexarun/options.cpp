#include "tools/vexarun/options.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_common/os/os.h"
#include "platform/host/key_script.h"
#include "format/upper_case.h"
#include "tools/common/command_line.h"
#include "tools/common/whole_file.h"

namespace vexarun {
namespace {

// A key script is typed by hand: far less than this.
const size_t kMaxKeyScriptBytes = 1 << 20;

// Looks at the first two characters only; what follows "=" is left to the caller, so "C=" passes
// here. *letter is written only on success.
bool DriveLetter(const std::string& mapping, char* letter) {
  if (mapping.size() < 2 || mapping[1] != '=' || !std::isalpha(static_cast<unsigned char>(mapping[0])))
    return false;
  *letter = UpperCase(mapping[0]);
  return true;
}

bool Counts(const std::string& text, uint16_t out[4]) {
  std::stringstream in(text);
  std::string item;
  int n = 0;
  while (std::getline(in, item, ',')) {
    int64_t v;
    std::string why;
    // The count is tested first, so a fifth item is refused before it could land in out[4]. The
    // range 0 to 0xFFFF keeps the cast below from cutting anything off.
    if (n >= 4 || !command_line::ParseNumber(item, 0, 0xFFFF, &v, &why)) return false;
    out[n++] = static_cast<uint16_t>(v);
  }
  return n == 4;
}

// The disks of a --drive value: DIR, or DISK1,DISK2,... A value that
// names a folder or file as it stands is one disk, commas and all.
std::vector<std::string> DisksOf(const std::string& value) {
  // With an error_code this does not throw; a path that cannot be examined counts as absent and is
  // split at its commas.
  std::error_code ec;
  if (std::filesystem::exists(value, ec)) return {value};
  std::vector<std::string> disks;
  std::stringstream in(value);
  std::string item;
  while (std::getline(in, item, ',')) disks.push_back(item);
  // getline yields no item after a final comma: "a,b," gives a and b. The empty disk added here
  // lets MakeConfig refuse the value.
  if (!value.empty() && value.back() == ',') disks.push_back("");
  return disks;
}

// Cuts ":ro" (write-protected) off a --drive value, unless the value names
// a folder or file as it stands.
bool WriteProtectedForm(std::string* value) {
  static const std::string kSuffix = ":ro";
  std::error_code ec;
  // The size test keeps the subtraction from wrapping and leaves at least one character: "d:ro"
  // becomes "d", but ":ro" alone stays whole.
  if (std::filesystem::exists(*value, ec) || value->size() <= kSuffix.size() ||
      value->compare(value->size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return false;
  value->resize(value->size() - kSuffix.size());
  return true;
}

// Every disk line names a mapped drive and a disk of its set.
bool CheckDiskLines(const Options& options, const host::Config& cfg, std::string* error) {
  for (const host::KeyLine& line : cfg.keys) {
    if (!line.diskDrive) continue;
    char letter = line.diskDrive;
    // cfg.disks holds only drives with two or more disks, so it is asked first. B=d1,d2 counts 2,
    // C=dir counts 1, an unmapped A still counts 1 and any other letter 0.
    size_t count = cfg.disks.count(letter) ? cfg.disks.at(letter).size()
                   : cfg.drives.count(letter) || letter == 'A' ? 1 : 0;
    std::string where = "--keys " + options.keysFile + ": line " + std::to_string(line.sourceLine) + ": ";
    if (count == 0) {
      *error = where + "drive " + letter + ": is not mapped (--drive " + letter + "=DISK1,DISK2,...)";
      return false;
    }
    if (static_cast<size_t>(line.disk) > count) {
      *error = where + "drive " + letter + ": has " + std::to_string(count) + (count == 1 ? " disk" : " disks") +
               ", not " + std::to_string(line.disk);
      return false;
    }
  }
  return true;
}

}  // namespace

bool MakeConfig(const Options& options, host::Config* cfg, std::string* error) {
  cfg->installerPath = options.installer;
  cfg->start = options.start;
  cfg->screensDir = options.screensDir;
  cfg->realTime = options.realTime;
  cfg->runHostPrograms = options.runHostPrograms;
  // Said at once rather than found out when the installer's start fails.
  if (options.runHostPrograms && !os::StartsHostPrograms()) {
    *error = "--run-host-programs: the host engine starts no program on this system";
    return false;
  }
  for (const std::string& mapping : options.drives) {
    char letter;
    if (!DriveLetter(mapping, &letter) || mapping.size() < 3) {
      *error = "--drive " + mapping + ": expected X=DIR";
      return false;
    }
    std::string value = mapping.substr(2);
    bool writeProtected = WriteProtectedForm(&value);
    std::vector<std::string> disks = DisksOf(value);
    for (const std::string& disk : disks) {
      std::error_code ec;
      if (disk.empty()) {
        *error = "--drive " + mapping + ": expected X=DIR or X=DISK1,DISK2,... (then :ro for write-protected)";
        return false;
      }
      bool image = std::filesystem::is_regular_file(disk, ec);
      if (writeProtected && image) {
        *error = "--drive " + mapping + ": DOSBox 0.74 cannot write-protect a disk image; only a folder";
        return false;
      }
    }
    if (writeProtected) cfg->writeProtected.insert(letter);
    cfg->drives[letter] = disks[0];
    if (disks.size() > 1) cfg->disks[letter] = disks;
  }
  for (const std::string& mapping : options.diskFree) {
    char letter;
    uint16_t c[4];
    if (!DriveLetter(mapping, &letter) || !Counts(mapping.substr(2), c)) {
      *error = "--disk-free " + mapping + ": expected X=SPC,AVAIL,BPS,TOTAL";
      return false;
    }
    cfg->diskFree[letter] = DiskSpace{c[0], c[1], c[2], c[3]};
  }
  cfg->scripted = !options.keysFile.empty();
  if (cfg->scripted) {
    std::string text, why;
    if (!whole_file::ReadText(options.keysFile, &text, &why, whole_file::Limits{kMaxKeyScriptBytes, "a key script"})) {
      *error = "--keys " + why;
      return false;
    }
    if (!host::ParseKeyScript(text, &cfg->keys, &why)) {
      *error = "--keys " + options.keysFile + ": " + why;
      return false;
    }
  }
  return CheckDiskLines(options, *cfg, error);
}

}  // namespace vexarun
