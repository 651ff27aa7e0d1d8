// The files that tell DOSBox what to do: its configuration, which mounts
// the helper's drive and hands over to RUN.BAT there, and RUN.BAT, which
// mounts the drives, loads the key helper, runs the installer and writes
// its exit code to EXIT.TXT.
#ifndef VEXA_TOOLS_VEXARUN_DOSBOX_BATCH_H
#define VEXA_TOOLS_VEXARUN_DOSBOX_BATCH_H

#include <map>
#include <string>
#include <vector>

#include "tools/vexarun/dosbox_plan.h"
#include "tools/vexarun/dosbox_run.h"

namespace vexarun {

// The key helper's file name, in the helper's folder.
extern const char kHelperName[];

// Text as a batch file line carries it: each % doubled, since DOS expands
// %1 and %NAME% in a batch line (a folder "a%1b" would otherwise mount "ab").
std::string BatchText(const std::string& text);

// "mount X "folder"", with " -t cdrom" for a write-protected folder and
// " -size B,S,T,A" when the mount has free space to report; "imgmount X "image" -t floppy" for an image.
std::string MountLine(char letter, const DosboxMount& mount);

// line with each "@:" turned into "D:" for drive letter d.
std::string WithDrive(const std::string& line, char drive);

// RUN.BAT's lines, in order: the mounts, extras.before, the helper, the
// start directory, a clear screen (blank in 07h, cursor at the upper left,
// as the host engine starts), the installer (its standard input from
// INPUT.BIN when withInput), its exit code into EXIT.TXT, extras.after,
// exit. An installer on an image that is not there leaves NOFILE.TXT.
std::vector<std::string> RunBatch(const DosboxPlan& plan, const DosboxExtras& extras, bool withInput);

// The DOSBox commands that put each disk of the drives that the key
// script's disk lines change into its drive, by letter (index 0 for disk
// 1). Each disk is linked into the private folder under a short name (A1,
// A2.IMG, ...), since the helper runs a command with a tail of at most 126
// characters. False with the reason when a link cannot be made.
bool DiskMounts(const host::Config& cfg, const DosboxPlan& plan, const std::string& folder,
                std::map<char, std::vector<std::string>>* mounts, std::string* why);

// Lines as a DOS text file holds them: each ended by CR LF.
std::string BatchFile(const std::vector<std::string>& lines);

// DOSBox's configuration: fixed machine and speed, sound off when
// headless, then the extra settings, then an [autoexec] that mounts the
// folder as the helper's drive and calls RUN.BAT. (DOSBox keeps [autoexec]
// in a 4 KB buffer, so the real work is in the batch file.)
std::string Configuration(bool headless, const std::vector<std::string>& settings, char helperDrive,
                          const std::string& folder);

// Batch lines that write ERRORLEVEL (0-255) in decimal to file.
std::vector<std::string> ErrorlevelLines(const std::string& file);
// The exit code in a file the lines of ErrorlevelLines wrote; false when
// it holds none.
bool ErrorlevelOf(const std::string& written, int* code);

}  // namespace vexarun

#endif
