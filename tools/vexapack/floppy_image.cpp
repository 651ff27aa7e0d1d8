#include "tools/vexapack/floppy_image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "format/dos_name.h"
#include "format/little_endian.h"
#include "host_common/utf8.h"
#include "tools/common/child_process.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/common/grouped_number.h"
#include "tools/common/progress_line.h"
#include "tools/vexapack/installer_file.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/temp_file.h"
#include "tools/common/whole_file.h"

namespace vexapack {

using grouped_number::Grouped;

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string path;     // absolute, so that mtools never reads it as a drive
  std::string dosName;
  uint64_t size = 0;
  std::time_t mtime = 0;
};

// One image to write: its file, label and entries, in order.
struct Disk {
  std::string output;
  std::string label;  // checked and upper-cased; none when empty
  std::vector<Entry> entries;
  uint32_t serial = 0;
  std::string temp;
};

// What a formatted floppy offers, from its boot sector.
struct Geometry {
  uint32_t clusterBytes = 0;
  uint64_t dataBytes = 0;
  uint32_t rootEntries = 0;
};

std::string Fault(const std::string& file, const std::string& what) { return file + ": " + what; }

// The characters of a volume label besides letters and digits: those of
// DOS names that its LABEL command also takes, and the blank.
const char kLabelPunctuation[] = " !#$%-@_`{}~";

// A volume label as DOS's LABEL makes it: 1 to 11 letters, digits, blanks
// and kLabelPunctuation, upper-cased, trailing blanks dropped, not
// beginning with a blank and not a device's name. False with the reason.
bool VolumeLabel(const std::string& text, std::string* label, std::string* why) {
  std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
  if (trimmed.empty() || trimmed.size() > 11) {
    *why = "a volume label is 1 to 11 characters, not counting blanks at its end";
    return false;
  }
  if (trimmed[0] == ' ') {
    *why = "a volume label does not begin with a blank";
    return false;
  }
  label->clear();
  for (size_t at = 0; at < trimmed.size(); ++at) {
    unsigned char u = static_cast<unsigned char>(trimmed[at]);
    bool allowed = u < 0x80 && (std::isalnum(u) || (u >= 0x20 && std::strchr(kLabelPunctuation, u)));
    if (!allowed) {
      size_t n = host::Utf8Length(trimmed, at);
      *why = "the character '" + trimmed.substr(at, n > 1 ? n : 1) + "' is not in a volume label (letters, digits, "
             "blanks and " + std::string(kLabelPunctuation + 1) + ")";
      return false;
    }
    *label += static_cast<char>(std::toupper(u));
  }
  if (IsDosDeviceName(label->c_str(), static_cast<uint16_t>(label->size()))) {
    *why = *label + " is the name of a DOS device";
    return false;
  }
  return true;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>* data) {
  std::string error;
  return whole_file::Read(path, data, &error);
}

// The modification time of path in whole seconds since 1970, as the
// payload's dates take it. std::filesystem gives it only on its own clock,
// whose conversion to system time is C++20.
bool ModifiedAt(const std::string& path, std::time_t* mtime, std::error_code* ec) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    ec->assign(errno, std::generic_category());
    return false;
  }
  *mtime = st.st_mtime;
  return true;
}

bool AddEntry(const std::string& path, std::vector<Entry>* entries, std::string* error) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  uint64_t size = 0;
  std::time_t mtime = 0;
  if (!ec && fs::is_regular_file(st)) size = fs::file_size(path, ec);
  if (!ec && fs::is_regular_file(st)) ModifiedAt(path, &mtime, &ec);
  if (ec) {
    *error = Fault(path, "cannot be read: " + ec.message());
    return false;
  }
  if (!fs::is_regular_file(st)) {
    *error = Fault(path, fs::is_directory(st) ? "is a folder; a floppy image takes files" : "is not a regular file");
    return false;
  }
  Entry e{fs::absolute(path).string(), "", size, mtime};
  std::string why;
  if (!DosFileName(fs::path(path).filename().string(), &e.dosName, &why)) {
    *error = Fault(path, why);
    return false;
  }
  for (const Entry& other : *entries)
    if (other.dosName == e.dosName) {
      *error = Fault(path, "has the same DOS name " + e.dosName + " as " + other.path);
      return false;
    }
  entries->push_back(e);
  return true;
}

// The volume serial number: a hash of what goes on the disk, so that the
// same inputs give the same image and different disks differ.
uint32_t SerialOf(const std::vector<uint8_t>& installer, const std::vector<Entry>& entries) {
  uint32_t h = 2166136261u;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 16777619u;
  };
  mix(installer.data(), installer.size());
  for (const Entry& e : entries) {
    mix(e.dosName.data(), e.dosName.size());
    mix(&e.size, sizeof e.size);
  }
  return h;
}

// The disk's output with its number before the extension: DISK.IMG, 2 gives
// DISK2.IMG.
std::string NumberedOutput(const std::string& output, int disk) {
  fs::path path(output);
  std::string name = path.stem().string() + std::to_string(disk) + path.extension().string();
  return (path.parent_path() / name).string();
}

// The label with the disk's number: "VEXA DEMO 2", the label cut where
// the 11 characters do not hold both ("VEXA INSTA2").
std::string NumberedLabel(const std::string& label, int disk) {
  if (label.empty()) return label;
  std::string number = std::to_string(disk);
  if (label.size() + 1 + number.size() <= 11) return label + " " + number;
  return label.substr(0, 11 - number.size()) + number;
}

// The disks to write: one for a single installer; for volume 1 of a set,
// one per disk of the set (DISK1.IMG, DISK2.IMG, ...), each volume on the
// disk its header names and the extra files on disk 1.
bool PlanDisks(const ImageOptions& options, const std::string& label, const std::vector<uint8_t>& installer,
               std::vector<Disk>* disks, std::string* error) {
  Walked set = WalkInstaller(installer, ReadFurtherVolumes(options.installer, installer, ""));
  if (!set.isSet) {
    disks->push_back(Disk{options.output, label, {}, 0, ""});
    if (!AddEntry(options.installer, &disks->back().entries, error)) return false;
  } else {
    if (!set.volumeFaults.empty()) {
      *error = set.volumeFaults.front();
      return false;
    }
    for (int d = 1; d <= set.setDisks; ++d)
      disks->push_back(Disk{NumberedOutput(options.output, d), NumberedLabel(label, d), {}, 0, ""});
    set.volumes.front().file = options.installer;
    for (const WalkedVolume& volume : set.volumes) {
      if (volume.disk < 1 || volume.disk > set.setDisks) {
        *error = Fault(volume.file, "goes on disk " + std::to_string(volume.disk) + " of a set of " +
                                        std::to_string(set.setDisks));
        return false;
      }
      if (!AddEntry(volume.file, &(*disks)[volume.disk - 1].entries, error)) return false;
    }
  }
  for (const std::string& file : options.files)
    if (!AddEntry(file, &disks->front().entries, error)) return false;
  // An image takes its output's place at the end: were an output one of
  // the inputs (the installer included), that input would be lost.
  for (const Disk& disk : *disks)
    for (const Disk& other : *disks)
      for (const Entry& e : other.entries) {
        std::error_code ec;
        if (fs::equivalent(e.path, disk.output, ec) && !ec) {
          *error = Fault(disk.output, "would be written over a file it holds (" + e.path + ")");
          return false;
        }
      }
  for (Disk& disk : *disks) disk.serial = SerialOf(installer, disk.entries);
  return true;
}


// mtools' settings for every call: short names only, and the newest input's
// time for what mtools would otherwise date with the current time.
std::vector<std::string> MtoolsEnvironment(const std::vector<Entry>& entries) {
  std::time_t newest = 315532800;  // 1 January 1980, where DOS dates begin
  for (const Entry& e : entries) newest = std::max(newest, e.mtime);
  return {"MTOOLS_NO_VFAT=1", "SOURCE_DATE_EPOCH=" + std::to_string(newest)};
}

bool Mtools(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& output, std::string* error) {
  child_process::Result r = child_process::Run(argv, env);
  if (r.started && r.code == 0) return true;
  std::string said = r.err;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  said = said.substr(said.find('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
  if (!r.started && r.startError == ENOENT) {
    *error = Fault(output, "needs mtools' " + argv[0] + " (apt-get install mtools)");
    return false;
  }
  *error = Fault(output, argv[0] + (r.started ? " failed" + (said.empty() ? "" : ": " + said)
                                              : std::string(" cannot be started")));
  return false;
}

// The FAT geometry in the boot sector mformat wrote.
bool ReadGeometry(const std::string& image, Geometry* g) {
  std::vector<uint8_t> disk;
  if (!ReadBytes(image, &disk) || disk.size() < 512) return false;
  const uint8_t* b = disk.data();
  uint32_t bytesPerSector = Le16(b + 11), perCluster = b[13], reserved = Le16(b + 14), fats = b[16];
  uint32_t roots = Le16(b + 17), total = Le16(b + 19), perFat = Le16(b + 22);
  if (total == 0) total = Le32(b + 32);
  uint32_t rootSectors = bytesPerSector ? (roots * 32 + bytesPerSector - 1) / bytesPerSector : 0;
  uint32_t used = reserved + fats * perFat + rootSectors;
  if (bytesPerSector == 0 || perCluster == 0 || used > total) return false;
  g->clusterBytes = bytesPerSector * perCluster;
  g->dataBytes = static_cast<uint64_t>((total - used) / perCluster) * g->clusterBytes;
  g->rootEntries = roots;
  return true;
}

bool CheckFit(const ImageOptions& options, const Disk& disk, const Geometry& g, std::string* error) {
  const std::vector<Entry>& entries = disk.entries;
  uint64_t needed = 0;
  for (const Entry& e : entries) needed += (e.size + g.clusterBytes - 1) / g.clusterBytes * g.clusterBytes;
  std::string floppy = "a " + std::to_string(options.formatKb) + " KB floppy";
  if (needed > g.dataBytes) {
    *error = Fault(disk.output, "the files do not fit " + floppy + " by " + Grouped(needed - g.dataBytes) +
                                       " bytes (they take " + Grouped(needed) + " bytes in " +
                                       Grouped(g.clusterBytes) + "-byte clusters; it holds " +
                                       Grouped(g.dataBytes) + ")");
    return false;
  }
  size_t slots = entries.size() + (disk.label.empty() ? 0 : 1);
  if (slots > g.rootEntries) {
    *error = Fault(disk.output, std::to_string(entries.size()) + " files do not fit the root directory of " +
                                    floppy + " (" + std::to_string(g.rootEntries) + " entries" +
                                    (disk.label.empty() ? "" : ", one of them the label") + ")");
    return false;
  }
  return true;
}

bool Fill(const ImageOptions& options, const Disk& disk, progress::ProgressLine* line, std::string* error) {
  const std::vector<Entry>& entries = disk.entries;
  const std::string& temp = disk.temp;
  const std::string& label = disk.label;
  std::vector<std::string> env = MtoolsEnvironment(entries);
  char serialText[16];
  std::snprintf(serialText, sizeof serialText, "%08X", disk.serial);
  std::vector<std::string> format = {"mformat", "-C", "-i", temp, "-f", std::to_string(options.formatKb),
                                     "-N", serialText};
  if (!label.empty()) format.insert(format.end(), {"-v", label});
  format.push_back("::");
  if (!Mtools(format, env, disk.output, error)) return false;
  Geometry g;
  if (!ReadGeometry(temp, &g)) {
    *error = Fault(disk.output, "mformat wrote no FAT boot sector that can be read");
    return false;
  }
  if (!CheckFit(options, disk, g, error)) return false;
  for (const Entry& e : entries) {
    if (!Mtools({"mcopy", "-m", "-i", temp, e.path, "::" + e.dosName}, env, disk.output, error)) return false;
    line->Advance(1, static_cast<int64_t>(e.size));
  }
  return true;
}

}  // namespace

const std::vector<int>& FloppyFormats() {
  static const std::vector<int> formats = {360, 720, 1200, 1440, 2880};
  return formats;
}

bool MakeFloppyImage(const ImageOptions& options, std::string* error) {
  const std::vector<int>& formats = FloppyFormats();
  if (std::find(formats.begin(), formats.end(), options.formatKb) == formats.end()) {
    *error = "--format " + std::to_string(options.formatKb) + ": expected 360, 720, 1200, 1440 or 2880";
    return false;
  }
  std::string label, why;
  if ((options.labelGiven || !options.label.empty()) && !VolumeLabel(options.label, &label, &why)) {
    *error = "--label " + options.label + ": " + why;
    return false;
  }
  std::vector<uint8_t> installer;
  std::vector<Disk> disks;
  if (!ReadFinishedInstaller(options.installer, &installer, error) ||
      !PlanDisks(options, label, installer, &disks, error))
    return false;
  // Every image is written whole beside its output first, and only then
  // do they take their outputs' places: a refused set leaves the older
  // images as they were.
  bool ok = true;
  int64_t files = 0, bytes = 0;
  for (const Disk& disk : disks)
    for (const Entry& e : disk.entries) {
      ++files;
      bytes += static_cast<int64_t>(e.size);
    }
  progress::ProgressLine line(stderr, options.progress, "imaging", files, bytes);
  for (Disk& disk : disks) {
    disk.temp = disk.output + ".XXXXXX";
    int fd = CreateTempFile(&disk.temp);
    if (fd < 0) {
      disk.temp.clear();
      *error = Fault(disk.output, std::string("cannot be written: ") + std::strerror(errno));
      ok = false;
      break;
    }
    close(fd);
    if (!Fill(options, disk, &line, error)) {
      ok = false;
      break;
    }
  }
  for (Disk& disk : disks) {
    if (ok && rename(disk.temp.c_str(), disk.output.c_str()) != 0) {
      *error = Fault(disk.output, std::string("cannot be written: ") + std::strerror(errno));
      ok = false;
    }
    if (!disk.temp.empty()) unlink(disk.temp.c_str());
  }
  return ok;
}

}  // namespace vexapack
