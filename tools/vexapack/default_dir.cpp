#include "tools/vexapack/default_dir.h"

#include <algorithm>

#include "format/path_chars.h"
#include "format/payload_format.h"
#include "format/upper_case.h"
#include "installer/destination.h"
#include "tools/vexapack/dos_file_name.h"

namespace vexapack {

bool CheckDefaultDir(const std::string& dir, std::string* accepted, std::string* why) {
  // Each rule has its own refusal, so that the line says which one the
  // path breaks; the installer's own validation has the last word.
  std::string upper;
  for (size_t i = 0; i < dir.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(dir[i]);
    if (c == ' ') {
      *why = "holds a blank, which the installer's editor refuses";
      return false;
    }
    if (c < ' ' || c == 0x7F) {
      *why = "holds the control code " + std::to_string(c) + ", which the installer's editor refuses";
      return false;
    }
    if (IsForbiddenPathChar(c)) {
      *why = std::string("holds the character '") + dir[i] + "', which the installer's editor refuses";
      return false;
    }
    if (c == '/') {
      *why = "holds '/': only '\\' separates the directories of a destination";
      return false;
    }
    if (c == ':' && i != 1) {
      *why = "holds a colon that does not follow a drive letter";
      return false;
    }
    upper += static_cast<char>(UpperCase(c));
  }
  if (upper.size() < 3 || upper[0] < 'A' || upper[0] > 'Z' || upper[1] != ':' || upper[2] != '\\') {
    *why = upper.size() >= 2 && upper[1] == ':' && (upper[0] < 'A' || upper[0] > 'Z')
               ? "names no drive letter before its colon"
               : "must begin with a drive letter, a colon and a backslash, as C:\\GAMES does";
    return false;
  }
  if (upper.find("\\\\") != std::string::npos) {
    *why = "holds two backslashes in a row";
    return false;
  }
  if (upper.size() > kDestinationFieldWidth) {
    *why = "is " + std::to_string(upper.size()) + " characters long; the installer's field holds " +
           std::to_string(kDestinationFieldWidth);
    return false;
  }
  // Each directory an 8.3 name as it stands: a longer one would be cut by
  // DOS and refused by the host engine, so the two would not agree.
  for (size_t at = 3; at < upper.size();) {
    size_t end = std::min(upper.find('\\', at), upper.size());
    std::string name = upper.substr(at, end - at), dosName, reason;
    if (!DosFileName(name, &dosName, &reason)) {
      *why = "the directory " + name + ": " + reason;
      return false;
    }
    at = end + 1;
  }
  if (!IsWellFormedDestination(upper.c_str())) {
    *why = "is not a path the installer accepts";
    return false;
  }
  *accepted = upper;
  return true;
}

}  // namespace vexapack
