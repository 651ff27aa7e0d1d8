// The one-line faults of vexapack's commands: "FILE: what".
#ifndef VEXA_TOOLS_VEXAPACK_FAULT_LINE_H
#define VEXA_TOOLS_VEXAPACK_FAULT_LINE_H

#include <cerrno>
#include <cstring>
#include <string>

namespace vexapack {

inline std::string Fault(const std::string& file, const std::string& what) { return file + ": " + what; }
// The same with the reason errno gives: "FILE: what: reason".
inline std::string SystemFault(const std::string& file, const std::string& what) {
  return Fault(file, what + ": " + std::strerror(errno));
}

}  // namespace vexapack

#endif
