// vexapack build: an installer file from a product's files.
#ifndef VEXA_TOOLS_VEXAPACK_BUILD_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_BUILD_INSTALLER_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexapack {

enum class Packing { kSmaller, kStore, kCompress };

struct BuildOptions {
  std::string output;
  std::string stub;                   // empty: the project's DOS stub
  std::string defaultDir = "C:\\VEXA";
  int64_t requiredKb = -1;            // -1: the files' sizes in whole 4 KB clusters
  Packing packing = Packing::kSmaller;
  bool checksums = true;              // false: the plain format
  std::vector<std::string> inputs;    // files and flat folders, in order
};

// The DOS stub that vexapack uses by default: dos/VEXASTUB.EXE beside the
// vexapack program.
std::string DefaultStubPath();

// Builds the installer. Files of a folder come in the order of their names,
// each input in the order given; each file is stored or LZW-compressed
// (the smaller, unless packing says) with its modification time as its DOS
// date and time. The finished installer is read back and checked before it
// takes the output's place. Returns true when options.output holds the new
// installer; false with one line "FILE: fault" in error, the output
// untouched and no temporary file left.
bool BuildInstaller(const BuildOptions& options, std::string* error);

// The check of a default directory: what the installer's destination
// preparation accepts as a path, with a drive letter if a colon is given,
// and no longer than the installer's 46-character edit field. False with
// the reason in why.
bool CheckDefaultDir(const std::string& dir, std::string* why);

}  // namespace vexapack

#endif
