// The DOS stub an installer is built on: the project's VEXASTUB.EXE or an
// MZ program given with --stub, without a payload of its own.
#ifndef VEXA_TOOLS_VEXAPACK_STUB_FILE_H
#define VEXA_TOOLS_VEXAPACK_STUB_FILE_H

#include <string>

#include "pack/payload_model.h"

namespace vexapack {

// The DOS stub that vexapack uses by default: VEXASTUB.EXE in dos/ beside
// the vexapack program (a build tree) or in the installed data folder;
// empty when there is none.
std::string DefaultStubPath();

// Reads the stub at given, or the default one when given is empty, and
// checks that it is an MZ program without an install payload. False with
// one line in error naming the file otherwise.
bool LoadStub(const std::string& given, std::string* path, pack::Bytes* stub, std::string* error);

}  // namespace vexapack

#endif
