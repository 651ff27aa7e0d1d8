// The product file, vexa.toml: vexapack build's settings for one product,
// kept beside its files. [product] holds the texts of its screens and its
// default folder, [build] how the installer is made, and one [[files]]
// table per input: from (a file or folder), into (a folder of the product),
// exclude (globs) and rename.
#ifndef VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_H
#define VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_H

#include <string>

#include "tools/vexapack/build_installer.h"

namespace vexapack {

// A product file is read whole, and refused above this size.
enum { kProductFileMaxBytes = 256 * 1024 };

// Reads the product file at path into options (each key sets its setting;
// what the file does not give keeps the value options holds). Paths in the
// file are taken from the file's folder, whatever the current directory.
// Every value is checked by the rule of its option, a from must exist, and
// the product texts are checked on the stub they go into. False with one
// line in error, "PATH:LINE:COLUMN: fault", for the first fault in the
// file: a syntax error, an unknown key (with the nearest known one), a
// value of the wrong type or one the rules refuse; options are then
// unspecified.
bool ReadProductFile(const std::string& path, BuildOptions* options, std::string* error);

// The folder that the paths of the product file at path are taken from,
// relative to the current directory when it can be: "" for a file in the
// current directory.
std::string ProductFileFolder(const std::string& path);

}  // namespace vexapack

#endif
