#include "tools/vexapack/default_dir.h"

#include <algorithm>

#include "format/path_chars.h"
#include "format/payload_format.h"
#include "format/upper_case.h"
#include "installer/destination.h"
#include "tools/vexapack/dos_file_name.h"

namespace vexapack {
namespace {

// Why the character at i of dir cannot stand in a destination the editor
// takes; empty when it can.
std::string CharacterFault(const std::string& dir, size_t i) {
  uint8_t c = static_cast<uint8_t>(dir[i]);
  if (c == ' ') return "holds a blank, which the installer's editor refuses";
  const std::string refused = ", which the installer's editor refuses";
  if (c < ' ' || c == 0x7F) return "holds the control code " + std::to_string(c) + refused;
  if (IsForbiddenPathChar(c)) return std::string("holds the character '") + dir[i] + "'" + refused;
  if (c == '/') return "holds '/': only '\\' separates the directories of a destination";
  if (c == ':' && i != 1) return "holds a colon that does not follow a drive letter";
  return "";
}

// Why the upper-cased path is not "X:\" and at most the field's width
// with no empty directory; empty when it is.
std::string ShapeFault(const std::string& upper) {
  if (upper.size() < 3 || upper[0] < 'A' || upper[0] > 'Z' || upper[1] != ':' || upper[2] != '\\')
    return upper.size() >= 2 && upper[1] == ':' && (upper[0] < 'A' || upper[0] > 'Z')
               ? "names no drive letter before its colon"
               : "must begin with a drive letter, a colon and a backslash, as C:\\GAMES does";
  if (upper.find("\\\\") != std::string::npos) return "holds two backslashes in a row";
  if (upper.size() > kDestinationFieldWidth)
    return "is " + std::to_string(upper.size()) + " characters long; the installer's field holds " +
           std::to_string(kDestinationFieldWidth);
  return "";
}

// Each directory an 8.3 name as it stands: a longer one would be cut by
// DOS and refused by the host engine, so the two would not agree. Empty
// when every one is.
std::string DirectoryFault(const std::string& upper) {
  for (size_t at = 3; at < upper.size();) {
    size_t end = std::min(upper.find('\\', at), upper.size());
    std::string name = upper.substr(at, end - at), dosName, reason;
    if (!DosFileName(name, &dosName, &reason)) return "the directory " + name + ": " + reason;
    at = end + 1;
  }
  return "";
}

}  // namespace

bool CheckDefaultDir(const std::string& dir, std::string* accepted, std::string* why) {
  // Each rule has its own refusal, so that the line says which one the
  // path breaks; the installer's own validation has the last word.
  why->clear();
  std::string upper;
  for (size_t i = 0; i < dir.size() && why->empty(); ++i) {
    *why = CharacterFault(dir, i);
    upper += static_cast<char>(UpperCase(static_cast<uint8_t>(dir[i])));
  }
  if (why->empty()) *why = ShapeFault(upper);
  if (why->empty()) *why = DirectoryFault(upper);
  if (why->empty() && !IsWellFormedDestination(upper.c_str())) *why = "is not a path the installer accepts";
  if (!why->empty()) return false;
  *accepted = upper;
  return true;
}

}  // namespace vexapack
