// vexapack extract: an installer's files written on the host.
#ifndef VEXA_TOOLS_VEXAPACK_EXTRACT_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_EXTRACT_INSTALLER_H

#include <cstdio>
#include <string>

namespace vexapack {

struct ExtractOptions {
  bool force = false;      // overwrite files that exist in the folder
  bool keepGoing = false;  // write what verifies from a damaged installer
  std::string volumesDir;  // a set's further volumes; empty: beside the installer
  bool quiet = false;      // no progress line on a terminal
};

// Checks the whole installer first, then writes its files into dir (made
// when missing) with their DOS dates and times as modification times. With
// checksums only files that match their CRC-32 are written. A damaged
// installer gets one line "INSTALLER: offset N: fault" on err per fault and
// nothing written, or with keepGoing every file read whole that verifies
// (any file read whole when there are no checksums), each file left out
// named on err, and exit code 1. When a file to be written exists already
// and force is not set, one line names it and nothing is written. Each file
// is written under a temporary name and renamed, so that none is left
// half-written. Returns 0 when the installer is sound and every file was
// written; one line per written file goes to out.
int ExtractInstaller(const std::string& path, const std::string& dir, const ExtractOptions& options,
                     std::FILE* out, std::FILE* err);

}  // namespace vexapack

#endif
