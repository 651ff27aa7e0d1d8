// vexarun: runs an installer file on the host emulation, in the terminal or
// headless with a key script and screen captures.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "pack/mz_header.h"
#include "platform/host/host_control.h"
#include "tools/common/command_line.h"
#include "tools/vexarun/disk_image_drive.h"
#include "tools/vexarun/options.h"
#include "tools/vexarun/terminal.h"

namespace {

// An MZ program without the payload's magic words installs nothing: the
// installer ends at once with exit code 0, as on DOS.
void WarnWithoutPayload(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> exe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pack::MzInfo info;
  std::string error;
  if (!pack::ReadMzHeader(exe, &info, &error) || !pack::CarriesPayload(exe, info))
    std::fprintf(stderr, "vexarun: %s: no installer payload found; the installer ends with exit code 0\n",
                 path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  vexarun::Options o;
  CLI::App app{"Runs a VEXA installer on the host, or in DOSBox with --dosbox.", "vexarun"};
  command_line::Conventions(&app);
  app.add_flag("--dosbox", o.dosbox, "Run the installer in DOSBox instead of the host emulation");
  app.add_option("--keys", o.keysFile, "Key script: what the user types (headless run)");
  app.add_option("--screens", o.screensDir, "Folder for the screen captures NNNN.scr and NNNN.txt");
  // One value per occurrence, so that a --drive just before the installer
  // does not take the installer as a second folder.
  app.add_option("--drive", o.drives, "Maps a DOS drive to a host folder, X=DIR (with --dosbox also a floppy image, X=FILE)")
      ->allow_extra_args(false);
  app.add_option("--start", o.start, "Current drive and directory at start (default A:\\)");
  app.add_option("--disk-free", o.diskFree, "What DiskFree reports: X=SPC,AVAIL,BPS,TOTAL")
      ->allow_extra_args(false);
  app.add_flag("--real-time", o.realTime, "Wait out pauses in scripted runs");
  app.add_option("installer", o.installer, "The installer file (with --dosbox also X:\\NAME.EXE on an image drive)")
      ->required();
  app.add_option("args", o.args, "Arguments for the installer (after --)");
  app.positionals_at_end();
  int parsed = command_line::Parse(&app, argc, argv);
  if (parsed >= 0) return parsed;
  host::Config cfg;
  std::string error;
  if (!vexarun::MakeConfig(o, &cfg, &error)) {
    std::fprintf(stderr, "vexarun: %s\n", error.c_str());
    return vexarun::kExitUsage;
  }
  char imageDrive;
  std::string onImage;
  if (!vexarun::InstallerOnImage(o.installer, vexarun::ImageDrives(cfg), &imageDrive, &onImage)) {
    if (access(o.installer.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "vexarun: %s: cannot be read\n", o.installer.c_str());
      return vexarun::kExitUsage;
    }
    WarnWithoutPayload(o.installer);
  }
  if (o.dosbox) return vexarun::RunInDosbox(o, cfg);
  if (!host::Start(cfg, &error)) {
    std::fprintf(stderr, "vexarun: %s\n", error.c_str());
    return vexarun::kExitUsage;
  }
  if (!cfg.scripted) return vexarun::RunInTerminal(o.args);
  return host::RunInstaller(o.args);
}
