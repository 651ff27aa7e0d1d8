/*
 * Tells whether a host name can stand as a DOS 8.3 name and words the refusal when it cannot. The
 * verdict and the upper-cased form come from CheckDosName; DosFileName turns its fault into a
 * sentence, with FirstBadChar picking out the offending character.
 */
#include "tools/vexapack/dos_file_name.h"

#include "format/dos_name.h"

namespace vexapack {
namespace {

// The first character of name that no DOS name holds, in words: "a
// blank", "the character '+'", "the byte 0xE9".
std::string FirstBadChar(const std::string& name) {
  for (char c : name) {
    char one[2] = {c, '\0'};
    char dos[kDosNameMax + 1];
    // Each character is tried as a one-letter name of its own; the dot is passed over because it
    // separates base and extension.
    if (c == '.' || CheckDosName(one, 1, dos) == DosNameFault::kOk) continue;
    if (c == ' ') return "a blank";
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x21 || b > 0x7E) {
      static const char kHex[] = "0123456789ABCDEF";
      return std::string("the byte 0x") + kHex[b >> 4] + kHex[b & 15];
    }
    return std::string("the character '") + c + "'";
  }
  return "a character no DOS name holds";
}

}  // namespace

bool DosFileName(const std::string& hostName, std::string* dosName, std::string* why) {
  char dos[kDosNameMax + 1];
  // The length is tested before the cast to uint16_t, which would turn 65537 characters into a
  // length of 1.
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
      *why = "not a DOS 8.3 name: it holds " + FirstBadChar(hostName) +
             " (only letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~)";
      return false;
    default: {
      std::string upper = dos;
      *why = "the DOS device name " + upper.substr(0, upper.find('.')) + " cannot name a file or directory";
      return false;
    }
  }
}

bool StartsAsProgram(const std::string& dosName) {
  size_t dot = dosName.find('.');
  std::string ext = dot == std::string::npos ? "" : dosName.substr(dot + 1);
  // The comparison is exact, so dosName must already be upper-cased.
  return ext == "EXE" || ext == "COM";
}

}  // namespace vexapack
