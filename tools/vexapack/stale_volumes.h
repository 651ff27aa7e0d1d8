// The volumes of an older, longer set left beside a new installer: a
// rebuild that cuts fewer volumes (or none) removes them, so that the
// folder holds one set and no disk of another version is copied with it.
#ifndef VEXA_TOOLS_VEXAPACK_STALE_VOLUMES_H
#define VEXA_TOOLS_VEXAPACK_STALE_VOLUMES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vexapack {

// Removes BASE.NNN beside output (BASE its name before the extension, as
// the set's volumes are named) for every number from `from` to 999 whose
// file begins with a volume header; a file of such a name that is no
// volume stays. Each volume removed is named on report when it is given;
// returns a warning line for each that cannot be removed.
std::vector<std::string> RemoveStaleVolumes(const std::string& output, uint16_t from, std::FILE* report);

}  // namespace vexapack

#endif
