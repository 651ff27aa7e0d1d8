/*
 * Turns a planned run into the text DOSBox carries out: its configuration, the batch lines, and
 * the mount commands for disk changes during the run. The configuration mounts the helper's drive
 * and starts RUN.BAT there, whose lines mount the planned drives, load the key helper, start the
 * installer and save its ERRORLEVEL; ErrorlevelOf later reads that saved number back. DiskMounts
 * also touches the file system: it links disks into the private folder, which must exist by then,
 * and its commands go into the compiled key script, not into RUN.BAT.
 */
#include "tools/vexarun/dosbox_batch.h"

#include <cctype>
#include <filesystem>

#include "format/upper_case.h"
#include "tools/common/command_line.h"
#include "tools/vexarun/dosbox_protocol.h"

namespace vexarun {

const char kHelperName[] = "VEXAHELP.COM";

std::string BatchText(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

std::string MountLine(char letter, const DosboxMount& mount) {
  // An image returns here, so write protection and free space never reach its command.
  if (mount.image) return std::string("imgmount ") + letter + " \"" + BatchText(mount.path) + "\" -t floppy";
  std::string line = std::string("mount ") + letter + " \"" + BatchText(mount.path) + "\"";
  // DOSBox 0.74 has no write-protected disk: a CD-ROM drive refuses every
  // write instead (access denied), which the installer answers the same way.
  if (mount.writeProtected) line += " -t cdrom";
  const DiskSpace& s = mount.space;
  if (mount.haveSpace)
    line += " -size " + std::to_string(s.bytesPerSector) + "," + std::to_string(s.sectorsPerCluster) + "," +
            std::to_string(s.totalClusters) + "," + std::to_string(s.availableClusters);
  return line;
}

std::string WithDrive(const std::string& line, char drive) {
  std::string out = line;
  // The search resumes after the colon, so every mark is replaced: "copy @:\A @:\B" with Y becomes
  // "copy Y:\A Y:\B".
  for (size_t at = out.find("@:"); at != std::string::npos; at = out.find("@:", at + 2)) out[at] = drive;
  return out;
}

std::vector<std::string> RunBatch(const DosboxPlan& plan, const DosboxExtras& extras, bool withInput) {
  std::string h = std::string(1, plan.helperDrive) + ":\\";
  std::vector<std::string> lines = {"@echo off"};
  for (const auto& [letter, mount] : plan.mounts) lines.push_back(MountLine(letter, mount));
  for (const std::string& line : extras.before) lines.push_back(WithDrive(line, plan.helperDrive));
  lines.push_back(h + kHelperName + " " + h + "KEYS.BIN " + h + "CAPTURE.BIN " + h + "RANOUT.FLG");
  const std::string& start = plan.start;
  // "c:GAMES" splits into drive C and directory GAMES, which gains its leading backslash below. An
  // empty start ends up at A:\.
  bool hasDrive = start.size() >= 2 && start[1] == ':';
  char startDrive = hasDrive ? UpperCase(start[0]) : 'A';
  std::string startDir = hasDrive ? start.substr(2) : start;
  // DOS's cd does not switch the current drive, so the drive line has to come first.
  lines.push_back(std::string(1, startDrive) + ":");
  lines.push_back("cd " + BatchText(startDir.empty() || startDir[0] != '\\' ? "\\" + startDir : startDir));
  lines.push_back("cls");
  std::string run = std::string(1, plan.runDrive) + ":\\" + BatchText(plan.dosName);
  // Nothing on the image by that name: DOS would say so on its screen and
  // leave ERRORLEVEL as it was. (The redirection writes its file whatever
  // the condition, so the flag is what the file holds.)
  if (plan.onImage) lines.push_back("if not exist " + run + " echo 1>>" + h + "NOFILE.TXT");
  // The arguments are joined on without a separator, so plan.args must bring its own leading
  // space, as in " /Q".
  lines.push_back(run + plan.args + (withInput ? " < " + h + "INPUT.BIN" : ""));
  // These follow the installer directly, because another command in between could change
  // ERRORLEVEL. The extras.after lines come later for the same reason.
  for (const std::string& line : ErrorlevelLines(h + "EXIT.TXT")) lines.push_back(line);
  for (const std::string& line : extras.after) lines.push_back(WithDrive(line, plan.helperDrive));
  lines.push_back("exit");
  return lines;
}

bool DiskMounts(const host::Config& cfg, const DosboxPlan& plan, const std::string& folder,
                std::map<char, std::vector<std::string>>* mounts, std::string* why) {
  for (const host::KeyLine& line : cfg.keys) {
    char letter = line.diskDrive;
    // The first key line that names a drive prepares all its disks. Later lines for it are
    // skipped, since making the same links again would fail.
    if (!letter || mounts->count(letter)) continue;
    const DosboxMount* drive = plan.mounts.count(letter) ? &plan.mounts.at(letter) : nullptr;
    // A configured disk list wins; without one, the drive's planned mount counts as disk 1. With
    // neither, the drive keeps an empty command list.
    std::vector<std::string> disks = cfg.disks.count(letter) ? cfg.disks.at(letter)
                                     : drive                 ? std::vector<std::string>{drive->path}
                                                             : std::vector<std::string>{};
    std::vector<std::string>& commands = (*mounts)[letter];
    for (size_t n = 0; n < disks.size(); ++n) {
      std::error_code ec;
      bool image = std::filesystem::is_regular_file(disks[n], ec);
      std::string link = folder + "/" + letter + std::to_string(n + 1) + (image ? ".IMG" : "");
      DosboxMount disk = image ? DosboxMount{link, true} : FolderMount(cfg, letter, link);
      // The target is made absolute because a relative one would be resolved from the link's own
      // folder.
      std::filesystem::create_symlink(std::filesystem::absolute(disks[n]), link, ec);
      if (ec) {
        *why = disks[n] + ": " + ec.message();
        return false;
      }
      commands.push_back(MountLine(letter, disk));
      // The folder's path is part of the command, so the length is checked here, before DOSBox
      // starts.
      if (commands.back().size() > dosbox_protocol::kMaxDiskCommand) {
        *why = "the private folder's path is too long for a DOSBox command";
        return false;
      }
    }
  }
  return true;
}

std::string BatchFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Configuration(bool headless, const std::vector<std::string>& settings, char helperDrive,
                          const std::string& folder) {
  std::string c;
  c += "[sdl]\nfullscreen=false\noutput=surface\n";
  c += "[dosbox]\nmachine=svga_s3\nmemsize=16\n";
  c += "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed " + std::to_string(kDosboxCycles) + "\n";
  c += std::string("[mixer]\nnosound=") + (headless ? "true" : "false") + "\n";
  c += "[dos]\nxms=true\nems=false\numb=false\n";
  // Each extra setting needs its section header before it; a bare line at the front would fall
  // into [dos].
  for (const std::string& line : settings) c += line + "\n";
  c += "[autoexec]\n@echo off\n";
  c += std::string("mount ") + helperDrive + " \"" + folder + "\"\n";
  c += std::string(1, helperDrive) + ":\\RUN.BAT\n";
  return c;
}

std::vector<std::string> ErrorlevelLines(const std::string& file) {
  // "if errorlevel N" holds for N and above. A redirection is opened even
  // when the condition fails, so append: only the true line writes.
  std::vector<std::string> lines;
  // For exit code 3 only n = 3 passes both tests: 3 is reached and 4 is not.
  for (int n = 0; n < 255; ++n)
    lines.push_back("if errorlevel " + std::to_string(n) + " if not errorlevel " + std::to_string(n + 1) +
                    " echo " + std::to_string(n) + ">>" + file);
  lines.push_back("if errorlevel 255 echo 255>>" + file);
  return lines;
}

bool ErrorlevelOf(const std::string& written, int* code) {
  std::string text = written;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  int64_t value;
  std::string why;
  // Two saved codes, such as "1\r\n2", are not one number, so they give false and leave *code as
  // it was.
  if (!command_line::ParseNumber(text, 0, 255, &value, &why)) return false;
  *code = static_cast<int>(value);
  return true;
}

}  // namespace vexarun
