#include "tools/vexapack/floppy_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "format/dos_name.h"
#include "format/floppy_format.h"
#include "host_common/utf8.h"
#include "tools/common/fat12_reader.h"
#include "tools/common/fat12_writer.h"
#include "tools/common/grouped_number.h"
#include "tools/common/progress_line.h"
#include "tools/common/whole_file.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/file_stamp.h"
#include "tools/vexapack/installer_file.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/temp_file.h"

namespace vexapack {

using grouped_number::Grouped;

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string path;
  std::string dosName;
  uint64_t size = 0;  // when it was planned
};

// One image to write: its file, label and entries, in order.
struct Disk {
  std::string output;
  std::string label;  // checked and upper-cased; none when empty
  std::vector<Entry> entries;
  uint32_t serial = 0;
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

bool AddEntry(const std::string& path, std::vector<Entry>* entries, std::string* error) {
  std::error_code ec;
  fs::file_status st = fs::status(fs::u8path(path), ec);
  uint64_t size = 0;
  if (!ec && fs::is_regular_file(st)) size = fs::file_size(fs::u8path(path), ec);
  if (ec) {
    *error = Fault(path, "cannot be read: " + ec.message());
    return false;
  }
  if (!fs::is_regular_file(st)) {
    *error = Fault(path, fs::is_directory(st) ? "is a folder; a floppy image takes files" : "is not a regular file");
    return false;
  }
  Entry e{path, "", size};
  std::string why;
  if (!DosFileName(fs::u8path(path).filename().u8string(), &e.dosName, &why)) {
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
  fs::path path = fs::u8path(output);
  std::string name = path.stem().u8string() + std::to_string(disk) + path.extension().u8string();
  return (path.parent_path() / fs::u8path(name)).u8string();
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
               std::vector<Disk>* disks, int* formatKb, std::string* error) {
  Walked set = WalkInstaller(installer, ReadFurtherVolumes(options.installer, installer, ""));
  if (!set.isSet) {
    disks->push_back(Disk{options.output, label, {}, 0});
    if (!AddEntry(options.installer, &disks->back().entries, error)) return false;
  } else {
    if (!set.volumeFaults.empty()) {
      *error = set.volumeFaults.front();
      return false;
    }
    for (int d = 1; d <= set.setDisks; ++d)
      disks->push_back(Disk{NumberedOutput(options.output, d), NumberedLabel(label, d), {}, 0});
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
  // A set goes on the floppies it was cut for, before the extra files
  // claim room on disk 1.
  if (!*formatKb && set.isSet) {
    std::vector<std::vector<uint64_t>> sizes;
    for (const Disk& disk : *disks) {
      sizes.emplace_back();
      for (const Entry& e : disk.entries) sizes.back().push_back(e.size);
    }
    *formatKb = SetFormatKb(sizes);
  }
  if (!*formatKb) *formatKb = 1440;
  for (const std::string& file : options.files)
    if (!AddEntry(file, &disks->front().entries, error)) return false;
  // An image takes its output's place at the end: were an output one of
  // the inputs (the installer included), that input would be lost.
  for (const Disk& disk : *disks)
    for (const Disk& other : *disks)
      for (const Entry& e : other.entries) {
        std::error_code ec;
        if (fs::equivalent(fs::u8path(e.path), fs::u8path(disk.output), ec) && !ec) {
          *error = Fault(disk.output, "would be written over a file it holds (" + e.path + ")");
          return false;
        }
      }
  for (Disk& disk : *disks) disk.serial = SerialOf(installer, disk.entries);
  return true;
}

bool CheckFit(const FloppyFormat& format, const Disk& disk, std::string* error) {
  const std::vector<Entry>& entries = disk.entries;
  uint64_t clusterBytes = FloppyClusterBytes(format);
  uint64_t dataBytes = FloppyClusters(format) * clusterBytes;
  uint64_t needed = 0;
  for (const Entry& e : entries) needed += (e.size + clusterBytes - 1) / clusterBytes * clusterBytes;
  std::string floppy = "a " + std::to_string(format.kb) + " KB floppy";
  if (needed > dataBytes) {
    *error = Fault(disk.output, "the files do not fit " + floppy + " by " + Grouped(needed - dataBytes) +
                                    " bytes (they take " + Grouped(needed) + " bytes in " + Grouped(clusterBytes) +
                                    "-byte clusters; it holds " + Grouped(dataBytes) + ")");
    return false;
  }
  size_t slots = entries.size() + (disk.label.empty() ? 0 : 1);
  if (slots > format.rootEntries) {
    *error = Fault(disk.output, std::to_string(entries.size()) + " files do not fit the root directory of " +
                                    floppy + " (" + std::to_string(format.rootEntries) + " entries" +
                                    (disk.label.empty() ? "" : ", one of them the label") + ")");
    return false;
  }
  return true;
}

// The stamp build would give a file modified at mtime.
DosStamp StampOf(const ImageOptions& options, std::time_t mtime) {
  BuildOptions dating;
  dating.date = options.date;
  dating.sourceDateEpoch = options.sourceDateEpoch;
  return FileStamp(dating, mtime);
}

// The image of disk, its files read now; checked by reading it back, each
// file's bytes as they were read.
bool ImageOf(const ImageOptions& options, const FloppyFormat& format, const Disk& disk, progress::ProgressLine* line,
             std::vector<uint8_t>* image, std::string* error) {
  std::vector<std::unique_ptr<std::vector<uint8_t>>> contents;
  fat12::NewDisk plan;
  plan.format = &format;
  plan.label = disk.label;
  plan.serial = disk.serial;
  std::time_t newest = 315532800;  // 1 January 1980, where DOS dates begin
  for (const Entry& e : disk.entries) {
    contents.push_back(std::make_unique<std::vector<uint8_t>>());
    std::time_t mtime = 0;
    if (!whole_file::Read(e.path, contents.back().get(), error, whole_file::Limits(), &mtime)) return false;
    if (contents.back()->size() != e.size) {
      *error = Fault(e.path, "changed while it was being read");
      return false;
    }
    newest = std::max(newest, mtime);
    plan.files.push_back(fat12::NewFile{e.dosName, StampOf(options, mtime), contents.back().get()});
    line->Advance(1, static_cast<int64_t>(e.size));
  }
  plan.labelStamp = StampOf(options, newest);
  std::string why;
  fat12::Disk back;
  bool ok = fat12::WriteImage(plan, image, &why) && fat12::ReadDisk(image->data(), image->size(), &back, &why);
  for (size_t i = 0; ok && i < plan.files.size(); ++i)
    ok = back.entries.size() == plan.files.size() && back.entries[i].path == plan.files[i].dosName &&
         fat12::FileBytes(image->data(), back, back.entries[i]) == *plan.files[i].bytes;
  if (!ok) *error = Fault(disk.output, "the image did not read back as written" + (why.empty() ? "" : ": " + why));
  return ok;
}

}  // namespace

const std::vector<int>& FloppyFormats() {
  static const std::vector<int> formats = [] {
    std::vector<int> kbs;
    for (const FloppyFormat& f : kFloppyFormats) kbs.push_back(f.kb);
    return kbs;
  }();
  return formats;
}

int SetFormatKb(const std::vector<std::vector<uint64_t>>& diskFileSizes) {
  for (const FloppyFormat& f : kFloppyFormats) {
    uint64_t clusterBytes = FloppyClusterBytes(f);
    bool fits = true;
    for (const std::vector<uint64_t>& sizes : diskFileSizes) {
      uint64_t clusters = 0;
      for (uint64_t size : sizes) clusters += (size + clusterBytes - 1) / clusterBytes;
      fits = fits && clusters <= FloppyClusters(f) && sizes.size() <= f.rootEntries;
    }
    if (fits) return f.kb;
  }
  return 0;
}

bool MakeFloppyImage(const ImageOptions& options, std::string* error) {
  if (options.formatKb && !FloppyFormatOf(options.formatKb)) {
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
  int formatKb = options.formatKb;
  if (!ReadFinishedInstaller(options.installer, &installer, error) ||
      !PlanDisks(options, label, installer, &disks, &formatKb, error))
    return false;
  const FloppyFormat& format = *FloppyFormatOf(formatKb);
  for (const Disk& disk : disks)
    if (!CheckFit(format, disk, error)) return false;
  // Every image is made in memory and written whole beside its output
  // first, and only then do they take their outputs' places: a refused set
  // leaves the older images as they were.
  int64_t files = 0, bytes = 0;
  for (const Disk& disk : disks)
    for (const Entry& e : disk.entries) {
      ++files;
      bytes += static_cast<int64_t>(e.size);
    }
  progress::ProgressLine line(stderr, options.progress, "imaging", files, bytes);
  std::vector<std::unique_ptr<AtomicFile>> outputs;
  for (const Disk& disk : disks) {
    std::vector<uint8_t> image;
    if (!ImageOf(options, format, disk, &line, &image, error)) return false;
    outputs.push_back(std::make_unique<AtomicFile>());
    if (!outputs.back()->Open(disk.output) || !outputs.back()->Write(image.data(), image.size()))
      return outputs.back()->Commit(error);
  }
  for (std::unique_ptr<AtomicFile>& output : outputs)
    if (!output->Commit(error)) return false;
  return true;
}
}  // namespace vexapack
