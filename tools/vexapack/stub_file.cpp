/*
 * Picks the stub's path, reads the file and accepts it when ReadMzHeader can lay it out as an MZ
 * program and FindPayload finds no payload in it.
 */
#include "tools/vexapack/stub_file.h"

#include "format/payload_rules.h"
#include "pack/mz_header.h"
#include "tools/common/data_files.h"
#include "tools/common/whole_file.h"
#include "tools/vexapack/fault_line.h"

namespace vexapack {
namespace {

const char kStubName[] = "VEXASTUB.EXE";

}  // namespace

std::string DefaultStubPath() { return data_files::Find(kStubName); }

bool LoadStub(const std::string& given, std::string* stubPath, pack::Bytes* stub, std::string* error) {
  *stubPath = given.empty() ? DefaultStubPath() : given;
  const std::string& path = *stubPath;
  // The path is empty only when the search for the default stub failed, so the message lists the
  // places searched.
  if (path.empty()) {
    *error = Fault(kStubName, "the DOS stub is in neither " + data_files::Places() +
                                  " (not built or not installed); name an MZ program with --stub");
    return false;
  }
  if (!whole_file::Read(path, stub, error)) return false;
  MzLayout info;
  std::string why;
  if (!pack::ReadMzHeader(*stub, &info, &why)) {
    *error = Fault(path, "cannot be the installer's stub: " + why);
    return false;
  }
  // kNone means that a payload was found without fault, which is the case to refuse here.
  if (FindPayload(stub->data(), static_cast<uint32_t>(stub->size()), &info) == PayloadFault::kNone) {
    *error = Fault(path, "already carries an install payload; give the stub without one");
    return false;
  }
  return true;
}

}  // namespace vexapack
