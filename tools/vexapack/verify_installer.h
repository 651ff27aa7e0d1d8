// vexapack verify: whether an installer is sound.
#ifndef VEXA_TOOLS_VEXAPACK_VERIFY_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_VERIFY_INSTALLER_H

#include <cstdio>
#include <string>

namespace vexapack {

// Walks the whole payload, decoding every block, and with checksums checks
// the payload's CRC-32 and every file's. Returns 0 with one line of summary
// on out when it is sound (saying, for an installer without checksums, that
// only the structure could be checked, and warning on err when the file is
// too large for DOSBox to start); 1 with one line "INSTALLER: offset
// N: fault" on err for the first damage to the structure and for each
// checksum fault (every damaged file named at its record), or
// "INSTALLER: ..." when the file cannot be read.
// A volume set's further volumes are read from volumesDir, or beside path
// when it is empty; each missing, wrong or damaged one is named with its
// file.
// On a terminal a progress line counts the files and bytes walked, unless
// quiet.
int VerifyInstaller(const std::string& path, std::FILE* out, std::FILE* err, const std::string& volumesDir = "",
                    bool quiet = false);

}  // namespace vexapack

#endif
