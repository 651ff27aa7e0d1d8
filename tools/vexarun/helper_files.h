// The host's side of the files exchanged with the key helper inside DOSBox
// (dosbox_protocol.h): the compiled key script it reads and the captures
// it writes.
#ifndef VEXA_TOOLS_VEXARUN_HELPER_FILES_H
#define VEXA_TOOLS_VEXARUN_HELPER_FILES_H

#include <map>
#include <string>
#include <vector>

#include "platform/host/key_script.h"

namespace vexarun {

// The compiled key script that the helper reads; scripted false gives a
// script that only asks for the final capture. A disk line runs "MOUNT -u
// X", then mounts[X][disk - 1], the DOSBox command that mounts that disk
// (none for an empty drive).
std::string CompileKeys(const std::vector<host::KeyLine>& lines, bool scripted,
                        const std::map<char, std::vector<std::string>>& mounts = {});

// Splits the helper's captures into NNNN.scr and NNNN.txt files in dir.
// Returns the number of captures, or -1 when the file is not whole captures.
int SplitCaptures(const std::string& captures, const std::string& dir);

}  // namespace vexarun

#endif
