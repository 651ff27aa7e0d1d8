// vexapack extract: an installer's files written on the host.
#ifndef VEXA_TOOLS_VEXAPACK_EXTRACT_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_EXTRACT_INSTALLER_H

#include <cstdio>
#include <string>

namespace vexapack {

// Checks the whole installer first, then writes every file into dir (made
// when missing) with its DOS date and time as the modification time. A
// damaged installer, or one whose names are not plain file names, gets one
// line on err, exit code 1, and nothing written. Each file is written under
// a temporary name and renamed, so that none is left half-written. Returns
// 0 when every file was written; one line per file goes to out.
int ExtractInstaller(const std::string& path, const std::string& dir, std::FILE* out, std::FILE* err);

}  // namespace vexapack

#endif
