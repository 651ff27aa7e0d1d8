/*
 * Turns floppy image files into folders that can stand as drives. UnpackImages reads each image
 * into a byte buffer and a fat12::Disk, writes its entries below a temporary folder and puts that
 * folder's path into the config. A drive counts as an image as long as its path is a regular file,
 * so ImageDrives and InstallerOnImage belong before UnpackImages, and FindOnDisk after it. The
 * UnpackedImages object must outlive all use of the rewritten config.
 */
#include "tools/vexarun/disk_image_drive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "format/upper_case.h"
#include "host_common/cp437.h"
#include "host_common/os/os.h"
#include "tools/common/whole_file.h"

namespace vexarun {

namespace {
// Larger files are no floppy images (FAT12 ends at 4,084 clusters).
const size_t kMaxImageBytes = 64 << 20;
}  // namespace

std::map<char, std::string> ImageDrives(const host::Config& cfg) {
  std::map<char, std::string> images;
  for (const auto& [letter, path] : cfg.drives) {
    std::error_code ec;
    // With the error code given, a path that is missing or cannot be examined yields false instead
    // of an exception and is not taken for an image.
    if (std::filesystem::is_regular_file(path, ec)) images[letter] = path;
  }
  return images;
}

host::Config WithoutImages(const host::Config& cfg) {
  host::Config folders = cfg;
  for (const auto& image : ImageDrives(cfg)) folders.drives.erase(image.first);
  for (const auto& [letter, disks] : cfg.disks)
    for (const std::string& disk : disks) {
      std::error_code ec;
      // One image drops the whole set. The loop walks cfg and erases from the copy, so its
      // iterators stay valid.
      if (std::filesystem::is_regular_file(disk, ec)) folders.disks.erase(letter);
    }
  return folders;
}

bool InstallerOnImage(const std::string& installer, const std::map<char, std::string>& images, char* drive,
                      std::string* dosName) {
  // The size test comes first to guard the indexing, and asks for at least one character after
  // "X:\". "a:\setup.exe" gives drive A and "SETUP.EXE".
  if (installer.size() < 4 || installer[1] != ':' || installer[2] != '\\') return false;
  char letter = UpperCase(installer[0]);
  if (!images.count(letter)) return false;
  *drive = letter;
  dosName->clear();
  for (char c : installer.substr(3)) *dosName += UpperCase(c);
  return true;
}

bool ReadFloppyImage(const std::string& path, std::vector<uint8_t>* bytes, fat12::Disk* disk, std::string* why) {
  whole_file::Limits limits;
  limits.maxBytes = kMaxImageBytes;
  limits.what = "a floppy image";
  if (!whole_file::Read(path, bytes, why, limits)) return false;
  std::string fault;
  if (fat12::ReadDisk(bytes->data(), bytes->size(), disk, &fault)) return true;
  *why = path + ": is not a floppy image vexarun can read (" + fault + ")";
  return false;
}

DiskSpace SpaceOf(const fat12::Disk& disk) {
  return DiskSpace{static_cast<uint16_t>(disk.sectorsPerCluster), static_cast<uint16_t>(disk.freeClusters),
                   static_cast<uint16_t>(disk.bytesPerSector), static_cast<uint16_t>(disk.clusters)};
}

UnpackedImages::~UnpackedImages() {
  std::error_code ec;
  // An empty dir means no folder was made. The error code keeps remove_all from throwing out of
  // the destructor.
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

namespace {

// A name of the disk as the host's file system takes it: CP437 bytes as
// their UTF-8 glyphs (the reader has refused separators and control codes).
std::string HostName(const std::string& dosName) {
  std::string name;
  for (unsigned char c : dosName) name += c < 0x80 ? std::string(1, static_cast<char>(c)) : host::Cp437Glyph(c);
  return name;
}

// Writes the files and folders of disk (read from image) below folder.
bool Unpack(const std::vector<uint8_t>& image, const fat12::Disk& disk, const std::string& folder,
            std::string* why) {
  for (const fat12::DiskEntry& e : disk.entries) {
    std::filesystem::path path = folder;
    // For "SUB\A.TXT" at goes 0, 4, 10: min turns find's npos into the end, and end + 1 then ends
    // the loop.
    for (size_t at = 0; at <= e.path.size();) {
      size_t end = std::min(e.path.find('\\', at), e.path.size());
      path /= HostName(e.path.substr(at, end - at));
      at = end + 1;
    }
    std::error_code ec;
    if (e.folder) {
      std::filesystem::create_directories(path, ec);
    } else {
      std::vector<uint8_t> bytes = fat12::FileBytes(image.data(), disk, e);
      // Opening a file does not create its parent, so a folder's entry has to come before the
      // files in it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      out.close();
      // Tested after close, the stream's state covers a failed open, write or final flush alike.
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (ec) {
      *why = path.string() + ": cannot be written: " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

bool UnpackImages(host::Config* cfg, UnpackedImages* unpacked, std::string* error) {
  // On failure, drives handled earlier in this loop already point at their folders.
  for (auto& [letter, first] : cfg->drives) {
    std::vector<std::string> disks = cfg->disks.count(letter) ? cfg->disks[letter] : std::vector<std::string>{first};
    for (size_t n = 0; n < disks.size(); ++n) {
      std::error_code ec;
      // A set may mix folders and images; folders stay as they are.
      if (!std::filesystem::is_regular_file(disks[n], ec)) continue;
      std::vector<uint8_t> image;
      fat12::Disk disk;
      if (!ReadFloppyImage(disks[n], &image, &disk, error)) return false;
      std::string made = os::TempFolder() + "/vexarun-images-XXXXXX";
      // The first image makes the folder and later ones share it; dir stays empty if that fails,
      // which the next test catches.
      if (unpacked->dir.empty() && os::MakeTempFolder(&made)) unpacked->dir = made;
      // Named after the image, which the terminal's status line shows.
      std::string folder = unpacked->dir + "/" + letter + std::to_string(n + 1) + "/" +
                           std::filesystem::path(disks[n]).filename().string();
      // create_directories also returns false for a folder that exists; letter and disk number, as
      // in A1 and A2, keep equal file names apart.
      if (unpacked->dir.empty() || !std::filesystem::create_directories(folder, ec)) {
        *error = disks[n] + ": no folder in " + os::TempFolder() + " to unpack it in";
        return false;
      }
      if (!Unpack(image, disk, folder, error)) return false;
      // A set's disks change under the drive; its room would be disk 1's.
      if (disks.size() == 1 && !cfg->diskFree.count(letter)) cfg->diskFree[letter] = SpaceOf(disk);
      // Also done when diskFree already held figures for the drive.
      if (disks.size() == 1) cfg->sizedDrives.insert(letter);
      disks[n] = folder;
    }
    first = disks[0];
    if (cfg->disks.count(letter)) cfg->disks[letter] = disks;
  }
  return true;
}

std::string FindOnDisk(const std::string& folder, const std::string& dosName) {
  std::string path = folder;
  // A trailing backslash leaves an empty last name, which matches no entry, so the result is
  // empty.
  for (size_t at = 0; at <= dosName.size();) {
    size_t end = std::min(dosName.find('\\', at), dosName.size());
    std::string name = dosName.substr(at, end - at), found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
      std::string entryName = entry.path().filename().string(), upper;
      for (char c : entryName) upper += UpperCase(c);
      // Only the host's name is folded here, so dosName must arrive upper-cased, as
      // InstallerOnImage leaves it.
      if (upper == name) found = entry.path().string();
    }
    if (found.empty()) return "";
    path = found;
    at = end + 1;
  }
  return path;
}

}  // namespace vexarun
