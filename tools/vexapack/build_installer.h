// vexapack build: an installer file from a product's files.
#ifndef VEXA_TOOLS_VEXAPACK_BUILD_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_BUILD_INSTALLER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vexapack/input_tree.h"
#include "tools/vexapack/packed_input.h"
#include "tools/vexapack/product_options.h"
#include "pack/lzw_encoder.h"

namespace vexapack {

struct BuildOptions {
  std::string output;                 // may be empty for a dry run: faults then name "vexapack"
  std::string stub;                   // empty: the project's DOS stub
  std::string defaultDir = "C:\\VEXA";
  int64_t requiredKb = -1;            // -1: the files' sizes in whole 4 KB clusters
  Packing packing = Packing::kSmaller;
  pack::LzwEffort effort = pack::LzwEffort::kTight;  // kFast: greedy, for quick builds
  bool checksums = true;              // false: the plain format
  std::vector<TreeInput> inputs;      // files and folder trees, in order
  std::string productFile;            // the product file the options came from, never packed
  ProductOptions texts;               // the stub's product texts to replace
  bool rename = false;                // short DOS names for names that are not 8.3
  std::vector<std::string> excludes;  // globs of files and folders left out
  bool dryRun = false;                // report what would be packed, write nothing
  std::string date;                   // YYYY-MM-DDTHH:MM:SS for every file; empty: each file's own
  int64_t sourceDateEpoch = -1;       // 0 or more: no date later than it, all dates in UTC
  unsigned jobs = 0;                  // threads encoding LZW blocks; 0: the machine's cores
  bool progress = false;              // a progress line on stderr (the caller asks progress::Wanted)
  // A volume set: cut to floppies of diskKb (360, 720, 1200, 1440, 2880)
  // with reserve bytes kept free on disk 1, or into volumes of at most
  // volumeSize bytes; 0: one installer file, at most one MZ header.
  int diskKb = 0;
  int64_t reserve = 0;
  int64_t volumeSize = 0;
};

// Builds the installer. Files of a folder come in the order of their names,
// each read in pieces (never held whole but as written),
// each input in the order given; each file is stored or LZW-compressed
// (the smaller, unless packing says) with its modification time as its DOS
// date and time: local time, or UTC and no later than sourceDateEpoch when
// that is given, or options.date for every file. The finished installer is read back and checked before it
// takes the output's place. Returns true when options.output holds the new
// installer; false with "FILE: fault" in error, the output untouched and
// no temporary file left. A set is the output and BASE.002 and on beside it
// (BASE the output's name before its extension), written after all of them
// were checked, which replace an earlier set's files all together or not at
// all; volumes of an earlier, longer set beside the output (BASE.NNN past
// the new set's, which begin with a volume header) are removed once the new
// installer is in place, each named on report. The fault is one line, except that every name
// without a DOS name has its own line. Renamed entries ("HOST -> DOS", one
// a line) and the dry run's listing go to report when it is given. What
// the build allows but the installer may trip over (an output DOS cannot
// start by its name, a folder that a wider destination would take past
// DOS's path limit, a configuration program not in the tree) and an
// earlier set's volume that cannot be removed are added to warnings, one
// line each, whether or not the build succeeds.
bool BuildInstaller(const BuildOptions& options, std::vector<std::string>* warnings, std::string* error,
                    std::FILE* report = nullptr);

}  // namespace vexapack

#endif
