/*
 * Sorts a configuration's drives into folders and disk images, and gives the host engine folders
 * in place of the images. ImageDrives and WithoutImages only inspect the configuration, while
 * UnpackImages rewrites it to point into a temporary folder filled by mcopy. The UnpackedImages
 * object owns that folder, so it has to outlive every use of the rewritten configuration.
 * FindOnDisk then maps a DOS path to a host path below such a folder.
 */
#include "tools/vexarun/disk_image_drive.h"

#include <stdlib.h>

#include <filesystem>

#include "format/upper_case.h"
#include "tools/common/child_process.h"

namespace vexarun {

std::map<char, std::string> ImageDrives(const host::Config& cfg) {
  std::map<char, std::string> images;
  for (const auto& [letter, path] : cfg.drives) {
    std::error_code ec;
    // With ec a path that cannot be examined yields false instead of an exception, so a missing
    // file is not taken for an image.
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
      // One image drops the letter's whole set, even if its other disks are folders. Erasing from
      // the copy keeps the loop over cfg valid.
      if (std::filesystem::is_regular_file(disk, ec)) folders.disks.erase(letter);
    }
  return folders;
}

bool InstallerOnImage(const std::string& installer, const std::map<char, std::string>& images, char* drive,
                      std::string* dosName) {
  // At least one character must follow "X:\". "a:\setup.exe" gives drive A and SETUP.EXE.
  if (installer.size() < 4 || installer[1] != ':' || installer[2] != '\\') return false;
  char letter = UpperCase(installer[0]);
  if (!images.count(letter)) return false;
  *drive = letter;
  dosName->clear();
  for (char c : installer.substr(3)) *dosName += UpperCase(c);
  return true;
}

UnpackedImages::~UnpackedImages() {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

bool UnpackImages(host::Config* cfg, UnpackedImages* unpacked, std::string* error) {
  for (auto& [letter, first] : cfg->drives) {
    // A drive without a set is handled as a set of one disk, so the loop below serves both.
    std::vector<std::string> disks = cfg->disks.count(letter) ? cfg->disks[letter] : std::vector<std::string>{first};
    for (size_t n = 0; n < disks.size(); ++n) {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(disks[n], ec)) continue;
      char templ[] = "/tmp/vexarun-images-XXXXXX";
      // Made once, at the first image, and shared by the later ones. If mkdtemp fails, dir stays
      // empty and the test below reports it.
      if (unpacked->dir.empty() && mkdtemp(templ)) unpacked->dir = templ;
      // Named after the image, which the terminal's status line shows.
      std::string folder = unpacked->dir + "/" + letter + std::to_string(n + 1) + "/" +
                           std::filesystem::path(disks[n]).filename().string();
      // create_directories also returns false for a folder that already exists; letter and disk
      // number keep them apart, as in A1 and A2.
      if (unpacked->dir.empty() || !std::filesystem::create_directories(folder, ec)) {
        *error = disks[n] + ": no folder in /tmp to unpack it in";
        return false;
      }
      // "::*" is mtools' own pattern for the root's entries; an image
      // without files has none, which mcopy calls not found.
      child_process::Result r = child_process::Run(
          {"mcopy", "-s", "-n", "-m", "-i", std::filesystem::absolute(disks[n]).string(), "::*", folder});
      // All three signs are needed to accept a failing mcopy as an image without files.
      bool empty = r.started && r.err.find("not found") != std::string::npos && std::filesystem::is_empty(folder, ec);
      if (!r.started || (r.code != 0 && !empty)) {
        std::string said = r.err.substr(0, r.err.find('\n'));
        *error = disks[n] + (r.started ? ": is not a floppy image mtools can read" + (said.empty() ? "" : " (" + said + ")")
                                       : ": needs mtools' mcopy (apt-get install mtools)");
        return false;
      }
      disks[n] = folder;
    }
    // The drive starts with its first disk. On a failure above, letters handled earlier keep their
    // new folders.
    first = disks[0];
    if (cfg->disks.count(letter)) cfg->disks[letter] = disks;
  }
  return true;
}

std::string FindOnDisk(const std::string& folder, const std::string& dosName) {
  std::string path = folder;
  for (size_t at = 0; at <= dosName.size();) {
    // "SUB\INSTALL.EXE" is cut at 3 and then at 15, its length; at becomes 16 and the loop ends.
    size_t end = std::min(dosName.find('\\', at), dosName.size());
    std::string name = dosName.substr(at, end - at), found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
      std::string entryName = entry.path().filename().string(), upper;
      for (char c : entryName) upper += UpperCase(c);
      // Only the host's name is upper-cased, so dosName must come in capitals. An unreadable
      // folder or an empty name matches nothing and gives "".
      if (upper == name) found = entry.path().string();
    }
    if (found.empty()) return "";
    path = found;
    at = end + 1;
  }
  return path;
}

}  // namespace vexarun
