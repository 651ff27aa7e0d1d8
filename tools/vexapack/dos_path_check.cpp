/*
 * Checks that the folders of an input tree stay within the DOS path limit once they sit below a
 * destination. Only the longest folder path is tested, since the others fit wherever it does. The
 * default directory decides success or failure; the longest destination a user could type only
 * yields a warning.
 */
#include "tools/vexapack/dos_path_check.h"

#include "format/dos_path_limit.h"
#include "format/payload_format.h"

namespace vexapack {

// The destination needs at least its drive and colon, as substr(2) throws on a shorter string.
bool CheckDosPathLimit(const InputTree& tree, const std::string& destination, std::string* why,
                       std::string* warning) {
  warning->clear();
  std::string deepest;
  const TreeFolder* deepestFolder = nullptr;
  for (const TreeFolder& folder : tree.folders) {
    std::string path = DosPathText(folder.dosPath);
    if (path.size() > deepest.size()) {
      deepest = path;
      deepestFolder = &folder;
    }
  }
  if (deepest.empty()) return true;
  int32_t n = static_cast<int32_t>(deepest.size());
  // The destination's path from the root: without the drive letter and its
  // colon, nor a backslash that ends it.
  std::string base = destination.substr(2);
  // "C:\GAMES\" becomes "\GAMES", but the lone backslash of "C:\" stays, being the root.
  if (base.size() > 1 && base.back() == '\\') base.pop_back();
  if (!FolderFitsDosPath(static_cast<int32_t>(base.size()), deepest.data(), n)) {
    std::string path = destination.substr(0, 2) + (base.size() == 1 ? base : base + "\\") + deepest;
    *why = deepestFolder->hostPath + ": the deepest folder, " + path + " below the default directory, is " +
           std::to_string(path.size() - 2) + " characters long from the root, past the " +
           std::to_string(kDosDirPathMax) + " that DOS allows; a shorter --default-dir or a flatter tree keeps within it";
    return false;
  }
  // The longest destination a user can type: drive, colon, path from the root.
  int32_t typed = kDestinationFieldWidth - 2;
  if (!FolderFitsDosPath(typed, deepest.data(), n)) {
    // The drive and colon add two uncounted characters and the joining backslash takes one, hence
    // the limit plus one less the folder's length.
    int32_t longest = kDosDirPathMax + 1 - n;
    *warning = "the deepest folder, " + deepest + ", passes the " + std::to_string(kDosDirPathMax) +
               " characters that DOS allows a path when a user types a destination longer than " +
               std::to_string(longest) + " characters (the installer's editor takes " +
               std::to_string(kDestinationFieldWidth) + "); the installer then fails that folder and its files";
  }
  return true;
}

}  // namespace vexapack
