#include "tools/vexapack/dos_file_name.h"

#include "format/dos_name.h"

namespace vexapack {

bool DosFileName(const std::string& hostName, std::string* dosName, std::string* why) {
  char dos[kDosNameMax + 1];
  DosNameFault fault = hostName.size() > kDosNameMax
                           ? DosNameFault::kNotShaped
                           : CheckDosName(hostName.data(), static_cast<uint16_t>(hostName.size()), dos);
  switch (fault) {
    case DosNameFault::kOk:
      *dosName = dos;
      return true;
    case DosNameFault::kNotShaped:
      *why = "not a DOS 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 more)";
      return false;
    case DosNameFault::kBadChar:
      *why = "not a DOS 8.3 name (only letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~)";
      return false;
    default: {
      std::string upper = dos;
      *why = "the DOS device name " + upper.substr(0, upper.find('.')) + " cannot name a file or directory";
      return false;
    }
  }
}

}  // namespace vexapack
