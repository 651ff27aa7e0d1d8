// vexapack list: what an installer holds.
#ifndef VEXA_TOOLS_VEXAPACK_LIST_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_LIST_INSTALLER_H

#include <cstdio>
#include <string>

#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// Writes the install header's fields to out, then one row per file: name,
// size, stored or compressed, bytes in the payload, ratio, date and time,
// and the CRC-32 of the file table when the installer carries checksums;
// then a line of totals that says whether there are checksums. Returns 0;
// or 1 when the file cannot be read ("INSTALLER: ..." on err) or is damaged
// (the rows read before the damage written, one line "INSTALLER: offset N:
// fault" on err for each fault found).
// A volume set's further volumes come from volumesDir, or beside path.
int ListInstaller(const std::string& path, std::FILE* out, std::FILE* err, const std::string& volumesDir = "");

// The same listing of what a walk of the installer at path found. Every
// column is as wide as its widest figure, so that the rows stay in line
// for any size.
int WriteListing(const std::string& path, const Walked& w, std::FILE* out, std::FILE* err);

}  // namespace vexapack

#endif
