// The default directory that vexapack build writes into an installer.
#ifndef VEXA_TOOLS_VEXAPACK_DEFAULT_DIR_H
#define VEXA_TOOLS_VEXAPACK_DEFAULT_DIR_H

#include <string>

namespace vexapack {

// The check of a default directory: a path a user could have typed in the
// installer's editor (no blank, control code or character it refuses) and
// that both engines prepare alike: "X:\" and then directories of DOS 8.3
// names, each followed by one backslash but the last (a backslash may end
// the path), no '/', at most the editor's 46 characters. True with the
// path upper-cased, as the editor upper-cases what is typed, in accepted;
// false with the reason in why.
bool CheckDefaultDir(const std::string& dir, std::string* accepted, std::string* why);

}  // namespace vexapack

#endif
