// A finished installer handed to the distribution commands (image, web),
// which carry it as it is.
#ifndef VEXA_TOOLS_VEXAPACK_INSTALLER_FILE_H
#define VEXA_TOOLS_VEXAPACK_INSTALLER_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexapack {

// Reads path into bytes and checks that it is an MZ program carrying an
// install payload. False with one line in error naming the file otherwise.
bool ReadFinishedInstaller(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace vexapack

#endif
