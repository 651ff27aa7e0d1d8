#include "tools/vexarun/disk_image_drive.h"

#include <filesystem>

#include "format/upper_case.h"

namespace vexarun {

std::map<char, std::string> ImageDrives(const host::Config& cfg) {
  std::map<char, std::string> images;
  for (const auto& [letter, path] : cfg.drives) {
    std::error_code ec;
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
      if (std::filesystem::is_regular_file(disk, ec)) folders.disks.erase(letter);
    }
  return folders;
}

bool InstallerOnImage(const std::string& installer, const std::map<char, std::string>& images, char* drive,
                      std::string* dosName) {
  if (installer.size() < 4 || installer[1] != ':' || installer[2] != '\\') return false;
  char letter = UpperCase(installer[0]);
  if (!images.count(letter)) return false;
  *drive = letter;
  dosName->clear();
  for (char c : installer.substr(3)) *dosName += UpperCase(c);
  return true;
}

}  // namespace vexarun
