// Short DOS names for the entries of a folder, collisions included.
#include "tools/vexapack/dos_rename.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vexapack::DosNamesOfFolder;
using vexapack::FolderName;

struct Folder {
  const char* what;
  std::vector<std::string> hostNames;
  std::vector<std::string> dosNames;  // with renaming, in the order of hostNames
};

// In "my file+v2.tar.gz" the last dot splits off GZ, and the blank, the plus and the inner dot go
// before the cut to six, so MYFILEV2TAR gives MYFILE. In the row of ten names "abcdefgh9.x" sorts
// last and finds ~1 to ~9 taken, so its tail is ~10 and its base five letters.
const Folder kFolders[] = {
    {"valid names keep theirs, upper-cased", {"readme.txt", "SETUP.EXE", "a"}, {"README.TXT", "SETUP.EXE", "A"}},
    {"long base", {"installation.txt"}, {"INSTAL~1.TXT"}},
    {"long extension cut to three", {"notes.markdown"}, {"NOTES~1.MAR"}},
    {"blanks, dots and forbidden characters dropped", {"my file+v2.tar.gz", "a[1].b;c"}, {"MYFILE~1.GZ", "A1~1.BC"}},
    {"leading dot", {".profile"}, {"PROFIL~1"}},
    {"nothing valid left", {"+++"}, {"_~1"}},
    {"device name", {"con.txt", "NUL"}, {"CON~1.TXT", "NUL~1"}},
    {"collisions count up in host name order",
     {"longname-c.txt", "longname-a.txt", "longname-b.txt"}, {"LONGNA~3.TXT", "LONGNA~1.TXT", "LONGNA~2.TXT"}},
    {"a valid name is never taken by a short one", {"longnames.txt", "LONGNA~1.TXT"}, {"LONGNA~2.TXT", "LONGNA~1.TXT"}},
    {"same name but for case: the first in byte order keeps it", {"readme.txt", "README.TXT"},
     {"README~1.TXT", "README.TXT"}},
    {"tenth collision shortens the base", {"abcdefgh1.x", "abcdefgh2.x", "abcdefgh3.x", "abcdefgh4.x", "abcdefgh5.x",
                                           "abcdefgh6.x", "abcdefgh7.x", "abcdefgh8.x", "abcdefgh9.x", "abcdefgh10.x"},
     // In byte order "...10.x" comes second.
     {"ABCDEF~1.X", "ABCDEF~3.X", "ABCDEF~4.X", "ABCDEF~5.X", "ABCDEF~6.X", "ABCDEF~7.X", "ABCDEF~8.X", "ABCDEF~9.X",
      "ABCDE~10.X", "ABCDEF~2.X"}},
};

TEST(DosRename, ShortNamesForATableOfFolders) {
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.what);
    std::vector<FolderName> names = DosNamesOfFolder(f.hostNames, true);
    // An ASSERT, since the loop below indexes both vectors with the same i and a mismatch could
    // read past the end.
    ASSERT_EQ(names.size(), f.dosNames.size());
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].dosName, f.dosNames[i]) << f.hostNames[i];
      std::string upper = f.hostNames[i];
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // An entry counts as renamed exactly when its DOS name differs from its host name in upper
      // case: "readme.txt" as README.TXT does not, as README~1.TXT it does.
      EXPECT_EQ(names[i].renamed, names[i].dosName != upper) << f.hostNames[i];
    }
    // The same names in another order get the same DOS names.
    std::vector<std::string> reversed(f.hostNames.rbegin(), f.hostNames.rend());
    std::vector<FolderName> again = DosNamesOfFolder(reversed, true);
    // again[i] belongs to the host name at size - 1 - i of the table row, so with three names
    // again[0] is compared with dosNames[2].
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].dosName, f.dosNames[f.dosNames.size() - 1 - i]);
  }
}

TEST(DosRename, WithoutRenamingEveryBadNameHasItsFault) {
  // Capitals sort before small letters in byte order, so "OK.TXT" at index 2 is handled first and
  // keeps the name, and "ok.txt" at index 0 gets the fault that cites it.
  std::vector<FolderName> names = DosNamesOfFolder({"ok.txt", "toolongname.txt", "OK.TXT", "a b.c"}, false);
  EXPECT_EQ(names[0].dosName, "");
  EXPECT_EQ(names[0].why, "has the same DOS name OK.TXT as OK.TXT");
  EXPECT_NE(names[1].why.find("not a DOS 8.3 name"), std::string::npos);
  EXPECT_EQ(names[2].dosName, "OK.TXT");
  EXPECT_NE(names[3].why.find("only letters, digits"), std::string::npos);
  for (const FolderName& n : names) EXPECT_FALSE(n.renamed);
}

}  // namespace
