// vexapack build --show-settings: the settings in force written as a
// product file, which builds the same installer when it is read back.
#ifndef VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_TEXT_H
#define VEXA_TOOLS_VEXAPACK_PRODUCT_FILE_TEXT_H

#include <string>

#include "tools/vexapack/build_installer.h"

namespace vexapack {

// text as a TOML basic string: quoted, with \" \\ and the control codes
// escaped.
std::string TomlString(const std::string& text);

// options as the text of a product file whose folder is folder ("" for
// the current directory): its paths relative to folder, and a comment above
// each path that leaves the folder by ".." or is absolute. The command
// line's --exclude and --rename go into every [[files]] table. Product
// texts the stub keeps are comments. False, with one line in error, when a
// value is not UTF-8 (a name of the host's file system can be anything, a
// TOML file cannot): text would not read back.
bool WriteSettings(const BuildOptions& options, const std::string& folder, std::string* text, std::string* error);

}  // namespace vexapack

#endif
