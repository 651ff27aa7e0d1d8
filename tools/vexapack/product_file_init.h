// vexapack init: a first product file for a folder.
#ifndef VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_INIT_H
#define VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_INIT_H

#include <cstdio>
#include <string>

namespace vexapack {

// Writes dir/vexa.toml: every key of a product file with its default and a
// line that explains it (commented out, but the output beside the folder),
// the folder as the one [[files]] table, and a warning comment for each
// name in it that DOS cannot take, with the name renaming would give. The
// same warnings, and where the file went, go to report. Never overwrites:
// false with one line in error when the file exists, dir is no folder or
// the file cannot be written.
bool InitProductFile(const std::string& dir, std::FILE* report, std::string* error);

}  // namespace vexapack

#endif
