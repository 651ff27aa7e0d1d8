#include "tools/vexarun/dosbox_plan.h"

#include <algorithm>
#include <filesystem>

#include "format/payload_format.h"
#include "format/dos_name.h"
#include "platform/host/disk_space.h"
#include "tools/common/dosbox_limit.h"
#include "tools/common/shown_text.h"
#include "tools/vexarun/disk_image_drive.h"
#include "tools/vexarun/dosbox_batch.h"
#include "tools/vexarun/dosbox_run.h"

namespace vexarun {
namespace {

namespace fs = std::filesystem;

bool Refuse(DosboxRefusal* refusal, int code, const std::string& message) {
  *refusal = DosboxRefusal{code, message};
  return false;
}

// The file name as DOS shows it: upper case 8.3, or empty when the host
// name is no DOS name (DOSBox would show it under a made-up short name).
std::string ShownDosName(const std::string& name) {
  char dos[kDosNameMax + 1];
  if (name.size() > kDosNameMax) return "";
  bool ok = CheckDosName(name.data(), static_cast<uint16_t>(name.size()), dos, true) == DosNameFault::kOk;
  return ok ? dos : "";
}

// The path on an image drive as DOS shows it, each directory and the file
// an 8.3 name; empty when it is not such a path.
std::string DosPathOnImage(const std::string& path) {
  std::string shown;
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find('\\', at), path.size());
    std::string name = ShownDosName(path.substr(at, end - at));
    if (name.empty()) return "";
    shown += (shown.empty() ? "" : "\\") + name;
    at = end + 1;
  }
  return shown;
}

// Whether DOSBox's batch file can carry path as one quoted word: a quote
// would end the word early and a line break would start a new command
// (a folder name could then mount more of the host than was mapped).
bool QuotablePath(const std::string& path) {
  for (unsigned char c : path)
    if (c == '"' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// The installer: where it runs from and under which DOS name.
bool PlanInstaller(const Options& options, const std::map<char, std::string>& images, DosboxPlan* plan,
                   DosboxRefusal* refusal) {
  char imageDrive = 0;
  std::string dosName;
  plan->onImage = InstallerOnImage(options.installer, images, &imageDrive, &dosName);
  std::error_code ec;
  if (!plan->onImage && !fs::is_regular_file(options.installer, ec))
    return Refuse(refusal, kExitUsage, options.installer + ": no such file");
  // DOSBox would start nothing and leave the last exit code standing.
  uintmax_t bytes = plan->onImage ? 0 : fs::file_size(options.installer, ec);
  if (!ec && bytes > kDosBoxMaxFileBytes)
    return Refuse(refusal, kExitNoDosbox,
                  options.installer + ": " + dosbox_limit::Fault(static_cast<size_t>(bytes)));
  plan->dosName = plan->onImage ? DosPathOnImage(dosName)
                                : ShownDosName(fs::absolute(options.installer).filename().string());
  if (plan->dosName.empty())
    return Refuse(refusal, kExitUsage, options.installer + ": DOSBox needs a DOS 8.3 file name");
  if (plan->onImage) plan->runDrive = imageDrive;
  return true;
}

bool PlanArguments(const Options& options, DosboxPlan* plan, DosboxRefusal* refusal) {
  for (const std::string& a : options.args) {
    if (a.find_first_of("<>|") != std::string::npos)
      return Refuse(refusal, kExitUsage, "argument " + a + ": < > | cannot reach the installer through DOSBox");
    // A line break would end the batch file's command and start another.
    if (std::any_of(a.begin(), a.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
      return Refuse(refusal, kExitUsage,
                    "argument " + shown_text::Shown(a) +
                        ": control characters cannot reach the installer through DOSBox");
    plan->args += " " + BatchText(a);
  }
  return true;
}

}  // namespace

DosboxMount FolderMount(const host::Config& cfg, char letter, const std::string& folder) {
  DosboxMount mount;
  mount.path = fs::absolute(folder).string();
  mount.writeProtected = cfg.writeProtected.count(letter) > 0;
  DiskSpace space = host::DriveDiskSpace(cfg.diskFree, letter, mount.path);
  mount.haveSpace = space.sectorsPerCluster != 0xFFFF && space.sectorsPerCluster > 0 &&
                    space.sectorsPerCluster <= 255 && space.bytesPerSector > 0;
  if (mount.haveSpace) mount.space = space;
  return mount;
}

bool PlanDosboxRun(const Options& options, const host::Config& cfg, DosboxPlan* plan, DosboxRefusal* refusal) {
  std::map<char, std::string> images = ImageDrives(cfg);
  if (!PlanInstaller(options, images, plan, refusal) || !PlanArguments(options, plan, refusal)) return false;
  plan->start = cfg.start;

  std::map<char, std::string> drives = cfg.drives;
  std::string installerDir = fs::absolute(options.installer).parent_path().string();
  std::error_code ec;
  if (!plan->onImage) {
    plan->runDrive = 'A';
    if (!drives.count('A')) drives['A'] = installerDir;
    if (!fs::equivalent(drives['A'], installerDir, ec)) {
      plan->runDrive = 0;
      for (auto& [letter, folder] : drives)
        if (fs::equivalent(folder, installerDir, ec)) plan->runDrive = letter;
    }
  }
  for (char l = 'Y'; l >= 'D' && !plan->helperDrive; --l)
    if (!drives.count(l)) plan->helperDrive = l;
  if (!plan->runDrive)
    for (char l = 'B'; l < plan->helperDrive && !plan->runDrive; ++l)
      if (!drives.count(l)) plan->runDrive = l;
  if (!plan->helperDrive || !plan->runDrive)
    return Refuse(refusal, kExitUsage, "no drive letter left for DOSBox's own use");
  if (!drives.count(plan->runDrive)) drives[plan->runDrive] = installerDir;

  for (const auto& [letter, path] : drives) {
    DosboxMount mount;
    mount.path = fs::absolute(path).string();
    if (!QuotablePath(mount.path))
      return Refuse(refusal, kExitUsage,
                    shown_text::Shown(mount.path) +
                        ": DOSBox cannot mount a path that holds a quote or a control character");
    if (images.count(letter))
      mount.image = true;
    else
      mount = FolderMount(cfg, letter, mount.path);
    plan->mounts[letter] = mount;
  }
  return true;
}

}  // namespace vexarun
