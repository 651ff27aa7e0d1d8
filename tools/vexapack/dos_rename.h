// DOS names for the entries of one folder: the host names as they are when
// they are valid 8.3 names, otherwise (with renaming) a short name the way
// long-name systems make one: the first six valid characters, "~1", "~2",
// ..., and the extension cut to three.
#ifndef VEXA_TOOLS_VEXAPACK_DOS_RENAME_H
#define VEXA_TOOLS_VEXAPACK_DOS_RENAME_H

#include <string>
#include <vector>

namespace vexapack {

struct FolderName {
  std::string dosName;  // empty when the entry has none (see why)
  std::string why;      // the fault, when dosName is empty
  bool renamed = false;
  int sameAs = -1;      // the entry whose DOS name it would have taken
};

// The DOS names of the entries hostNames of one folder (files and
// subfolders share a folder's names). A valid 8.3 name keeps its upper-cased
// form; the first entry in byte order of the host names keeps a name that
// several share. Without rename every other entry gets a fault; with rename
// each gets a short name that no other entry of the folder has, the same
// for the same names whatever their order in hostNames.
std::vector<FolderName> DosNamesOfFolder(const std::vector<std::string>& hostNames, bool rename);

// The short name of hostName with tail number n: "LONGNA~1.TXT".
std::string ShortName(const std::string& hostName, int n);

}  // namespace vexapack

#endif
