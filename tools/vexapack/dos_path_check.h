// DOS's path limit over the tree vexapack build packs: its deepest folder
// below the destination the installer offers, and below the longest one a
// user can type.
#ifndef VEXA_TOOLS_VEXAPACK_DOS_PATH_CHECK_H
#define VEXA_TOOLS_VEXAPACK_DOS_PATH_CHECK_H

#include <string>

#include "tools/vexapack/input_tree.h"

namespace vexapack {

// destination is an accepted default directory ("C:\GAMES"). False with the
// refusal in why, "HOSTPATH: ..." naming the deepest folder and its DOS path,
// when that folder would pass DOS's limit below destination. Otherwise true, with a warning in
// warning (empty for none) when a destination of the editor's full width
// would take that folder past it.
bool CheckDosPathLimit(const InputTree& tree, const std::string& destination, std::string* why,
                       std::string* warning);

}  // namespace vexapack

#endif
