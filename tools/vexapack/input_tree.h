// What vexapack build packs: the files and folders given, walked on the
// host, with their DOS names, exclusions and symbolic links resolved.
#ifndef VEXA_TOOLS_VEXAPACK_INPUT_TREE_H
#define VEXA_TOOLS_VEXAPACK_INPUT_TREE_H

#include <string>
#include <vector>

namespace vexapack {

struct TreeOptions {
  bool rename = false;                // give names that are not 8.3 a short name
  std::vector<std::string> excludes;  // globs on names and on paths inside a folder given
  std::string output;                 // the installer being written, never packed
  std::string productFile;            // the product file read, never packed
};

// One input: a file or a folder tree on the host, the folder of the
// product it goes into, and its own exclusions and renaming, which add to
// the options'.
struct TreeInput {
  std::string path;
  std::vector<std::string> into;      // DOS folder names, outermost first; empty: the top folder
  std::vector<std::string> excludes;
  bool rename = false;
};

// The name of the product file that a folder given may hold at its top; it
// describes the product and is never packed.
extern const char kProductFileName[];

struct TreeFile {
  std::string hostPath;
  std::string dosName;
  std::string linkTarget;  // what the symbolic link points at, if the entry is one
};

struct TreeFolder {
  std::vector<std::string> dosPath;  // components; empty for the top folder
  std::string hostPath;              // the first host folder that made it ("" for the top)
  std::string linkTarget;
  std::vector<TreeFile> files;
};

// One renamed entry: its host path and its DOS path.
struct Renamed {
  std::string hostPath, dosPath;
};

struct InputTree {
  // The top folder first, then every folder in the order of its DOS path
  // (component by component); each folder's files in input order, a folder
  // given by its names.
  std::vector<TreeFolder> folders;
  std::vector<Renamed> renamed;
};

// Walks the inputs: a file goes into the folder its input names (the top
// folder unless into says), a folder given puts its files into that folder
// and its subfolders below it. The inputs without into come first; a folder
// that into names is the folder of that DOS name already there (given, or
// made for an earlier into), or made. A folder given leaves out a
// vexa.toml at its top, as every input leaves out the product file.
// Returns false
// with faults, one line "PATH: fault" each: every name that has no DOS name
// and every folder whose DOS path passes the 64 characters of a folder
// record, then every other fault (an unreadable entry, a link that points
// nowhere or into a loop, the output among the inputs), all at once; or
// nothing to pack. An entry at fault is left out and the walk goes on.
bool CollectInputTree(const std::vector<TreeInput>& inputs, const TreeOptions& options, InputTree* tree,
                      std::vector<std::string>* faults);

// The folder of the product that text names ("DRIVERS", "SOUND/SB16" or
// "SOUND\\SB16"; "" or "/" for the top folder) as DOS names, upper-cased.
// False with the fault in why: a name that is not 8.3, "." or "..", or a
// DOS path longer than a folder record holds.
bool ParseIntoFolder(const std::string& text, std::vector<std::string>* into, std::string* why);

// "SOUND\SB16" for the components.
std::string DosPathText(const std::vector<std::string>& components);

}  // namespace vexapack

#endif
