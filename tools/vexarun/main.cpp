// vexarun: runs an installer file on the host emulation, in the terminal or
// headless with a key script and screen captures.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "format/payload_rules.h"
#include "platform/host/host_machine.h"
#include "tools/common/command_line.h"
#include "tools/common/shown_text.h"
#include "tools/common/whole_file.h"
#include "tools/vexarun/disk_image_drive.h"
#include "tools/vexarun/dosbox_run.h"
#include "tools/vexarun/host_setup.h"
#include "tools/vexarun/options.h"
#include "tools/vexarun/png_capture.h"
#include "tools/vexarun/screens_folder.h"
#include "tools/vexarun/terminal.h"

namespace {

// A file in which the installer finds no payload installs nothing: it ends
// at once with exit code 0, as on DOS. Found as the installer finds it (the
// fixed MZ header's relocation fields place the install header, whose magic
// words must stand there), so a cut installer, whose header runs past the
// file's end, is not taken for a program without payload.
void WarnWithoutPayload(const std::string& path, const std::vector<uint8_t>& exe) {
  MzLayout mz;
  if (FindPayload(exe.data(), static_cast<uint32_t>(exe.size()), &mz) != PayloadFault::kNone)
    std::fprintf(stderr, "vexarun: %s: no installer payload found; the installer ends with exit code 0\n",
                 shown_text::Shown(path).c_str());
}

// The program the installer asked to start and vexarun did not, if any: a
// DOS program (an MZ header, or a .COM file) runs only in DOSBox; anything
// else (the host's stand-in for an .EXE, "MZ#!", too) only with
// --run-host-programs.
void SayRefusedProgram(const host::Machine& machine) {
  const std::string& program = machine.refusedProgram;
  if (program.empty()) return;
  std::ifstream in(machine.drives.HostPath(program), std::ios::binary);
  uint8_t magic[4] = {};
  in.read(reinterpret_cast<char*>(magic), 4);
  bool mz = in.gcount() >= 2 && IsMzSignature(magic, true) && !(in.gcount() == 4 && magic[2] == '#' && magic[3] == '!');
  bool com = program.size() > 4 && program.compare(program.size() - 4, 4, ".COM") == 0;
  if (mz || com)
    std::fprintf(stderr, "vexarun: did not start %s: it is a DOS program, which the host engine does not run; "
                 "vexarun --dosbox runs the installer and it in DOSBox\n", program.c_str());
  else
    std::fprintf(stderr, "vexarun: did not start %s: programs from an installer run on this machine only with "
                 "--run-host-programs\n", program.c_str());
}

int RunOnHost(const vexarun::Options& o, const host::Config& cfg) {
  std::string error;
  host::Machine machine;
  if (!machine.Start(cfg, &error)) {
    std::fprintf(stderr, "vexarun: %s\n", shown_text::Shown(error).c_str());
    return vexarun::kExitUsage;
  }
  int code = cfg.scripted ? machine.Run(o.args) : vexarun::RunInTerminal(machine, o.args);
  SayRefusedProgram(machine);
  return code;
}

// The captures' pictures once the run is over; the run's exit code unless
// they cannot be written.
int WritePictures(const std::string& dir, const vexarun::CellFont& font, int code) {
  std::string why;
  if (vexarun::WritePngCaptures(dir, font, &why) >= 0) return code;
  std::fprintf(stderr, "vexarun: %s\n", shown_text::Shown(why).c_str());
  return vexarun::kExitPictures;
}

// One line for a refused run, and the usage error's exit code.
int Refused(const std::string& why) {
  std::fprintf(stderr, "vexarun: %s\n", shown_text::Shown(why).c_str());
  return vexarun::kExitUsage;
}

void AddOptions(CLI::App* app, vexarun::Options* o) {
  app->add_flag("--dosbox", o->dosbox, "Run the installer in DOSBox instead of the host emulation");
  app->add_option("--keys", o->keysFile, "Key script: what the user types (headless run)");
  CLI::Option* screens =
      app->add_option("--screens", o->screensDir, "Folder for the screen captures NNNN.scr and NNNN.txt");
  app->add_flag("--png", o->png, "Also NNNN.png, each capture as the VGA text mode shows it")->needs(screens);
  // One value per occurrence, so that a --drive just before the installer
  // does not take the installer as a second folder.
  app->add_option("--drive", o->drives, "Maps a DOS drive to a host folder, X=DIR (X=DIR:ro write-protected), a "
                                        "floppy image, X=FILE, or a set of disks, X=DISK1,DISK2,...")
      ->allow_extra_args(false);
  app->add_option("--start", o->start, "Current drive and directory at start (default A:\\)");
  app->add_option("--disk-free", o->diskFree, "What DiskFree reports: X=SPC,AVAIL,BPS,TOTAL")
      ->allow_extra_args(false);
  app->add_flag("--real-time", o->realTime, "Wait out pauses in scripted runs");
  app->add_flag("--run-host-programs", o->runHostPrograms,
                "Let the installer start a Linux program (ELF or #! script) from its payload, as you");
  app->add_option("installer", o->installer, "The installer file (with --dosbox also X:\\NAME.EXE on an image "
                                             "drive)")
      ->required();
  app->add_option("args", o->args, "Arguments for the installer (after --)");
  app->positionals_at_end();
}

// The installer file the run reads on the host, in *exe; *onHost false
// when DOSBox alone reads it (from an image). The host engine runs from
// the images' files, unpacked into *unpacked, and an installer named on an
// image is then its unpacked file. False with the line in *why.
bool ReadInstaller(vexarun::Options* o, host::Config* cfg, vexarun::UnpackedImages* unpacked, bool* onHost,
                   std::vector<uint8_t>* exe, std::string* why) {
  char imageDrive;
  std::string onImage;
  *onHost = !vexarun::InstallerOnImage(o->installer, vexarun::ImageDrives(*cfg), &imageDrive, &onImage);
  if (!o->dosbox && !vexarun::UnpackImages(cfg, unpacked, why)) return false;
  if (!o->dosbox && !*onHost) {
    o->installer = vexarun::FindOnDisk(cfg->drives[imageDrive], onImage);
    if (o->installer.empty()) {
      *why = onImage + ": no such file on the image of drive " + imageDrive + ":";
      return false;
    }
    cfg->installerPath = o->installer;
    *onHost = true;
  }
  return !*onHost || whole_file::Read(o->installer, exe, why);
}

}  // namespace

int main(int argc, char** argv) {
  vexarun::Options o;
  CLI::App app{"Runs a VEXA installer on the host, or in DOSBox with --dosbox.", "vexarun"};
  command_line::Conventions(&app);
  AddOptions(&app, &o);
  int parsed = command_line::Parse(&app, argc, argv);
  if (parsed >= 0) return parsed;
  host::Config cfg;
  std::string error;
  if (!vexarun::MakeConfig(o, &cfg, &error)) return Refused(error);
  vexarun::UnpackedImages unpacked;
  bool onHost = false;
  std::vector<uint8_t> exe;
  if (!ReadInstaller(&o, &cfg, &unpacked, &onHost, &exe, &error)) return Refused(error);
  vexarun::CellFont font;
  if (o.png && !vexarun::LoadConsoleFont(vexarun::ConsoleFontPath(), &font, &error))
    return Refused("--png: " + vexarun::ConsoleFontPath() + ": " + error + " (" + vexarun::NoFontAdvice() + ")");
  // Last of the checks, as it removes an earlier run's captures.
  if (!o.screensDir.empty() && !vexarun::PrepareScreensFolder(o.screensDir, &error)) return Refused(error);
  if (onHost) WarnWithoutPayload(o.installer, exe);
  int code = o.dosbox ? vexarun::RunInDosbox(o, cfg) : RunOnHost(o, cfg);
  return o.png ? WritePictures(o.screensDir, font, code) : code;
}
