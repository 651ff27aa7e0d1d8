#include "tools/vexarun/options.h"

#include <fstream>
#include <sstream>

#include "platform/host/key_script.h"
#include "format/upper_case.h"
#include "tools/common/command_line.h"
#include "tools/vexarun/disk_image_drive.h"

namespace vexarun {
namespace {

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
    if (n >= 4 || !command_line::ParseNumber(item, 0, 0xFFFF, &v, &why)) return false;
    out[n++] = static_cast<uint16_t>(v);
  }
  return n == 4;
}

}  // namespace

bool MakeConfig(const Options& options, host::Config* cfg, std::string* error) {
  cfg->installerPath = options.installer;
  cfg->start = options.start;
  cfg->screensDir = options.screensDir;
  cfg->realTime = options.realTime;
  cfg->runHostPrograms = options.runHostPrograms;
  for (const std::string& mapping : options.drives) {
    char letter;
    if (!DriveLetter(mapping, &letter) || mapping.size() < 3) {
      *error = "--drive " + mapping + ": expected X=DIR";
      return false;
    }
    cfg->drives[letter] = mapping.substr(2);
    if (!options.dosbox && ImageDrives(*cfg).count(letter)) {
      *error = "--drive " + mapping + ": a disk image is a drive only with --dosbox";
      return false;
    }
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
    std::ifstream in(options.keysFile, std::ios::binary);
    if (!in) {
      *error = "--keys " + options.keysFile + ": cannot be read";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    if (!host::ParseKeyScript(text.str(), &cfg->keys, &why)) {
      *error = "--keys " + options.keysFile + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace vexarun
