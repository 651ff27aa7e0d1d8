// Shell-style name patterns (fnmatch's, in the C locale), one
// implementation on every host so that --exclude chooses the same files
// everywhere: * any run of bytes, ? one byte, [abc] [a-z] [!x] [^x] and
// [[:alpha:]]-style classes one byte of the set, \ takes the next byte as
// it is. A [ without its ] is a plain [.
#ifndef VEXA_HOST_COMMON_GLOB_MATCH_H
#define VEXA_HOST_COMMON_GLOB_MATCH_H

#include <string>

namespace host {

// True when text matches pattern whole. With pathname set, a / in text
// is matched only by a / in pattern (never by *, ? or a set), as
// FNM_PATHNAME has it.
bool GlobMatch(const std::string& pattern, const std::string& text, bool pathname = false);

}  // namespace host

#endif
