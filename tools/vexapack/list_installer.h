// vexapack list: what an installer holds.
#ifndef VEXA_TOOLS_VEXAPACK_LIST_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_LIST_INSTALLER_H

#include <cstdio>
#include <string>

namespace vexapack {

// Writes the install header's fields to out, then one row per file: name,
// size, stored or compressed, bytes in the payload, ratio, date and time.
// Returns 0; or 1 after one line "INSTALLER: ..." on err when the file
// cannot be read or is damaged (the rows read before the damage written).
int ListInstaller(const std::string& path, std::FILE* out, std::FILE* err);

}  // namespace vexapack

#endif
