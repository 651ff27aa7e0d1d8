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
};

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

// Walks the inputs: a file goes into the top folder, a folder given puts
// its files into the top folder and its subfolders below it. Returns false
// with faults, one line "PATH: fault" each: every name that has no DOS name
// and every folder whose DOS path passes the 64 characters of a folder
// record, then every other fault (an unreadable entry, a link that points
// nowhere or into a loop, the output among the inputs), all at once; or
// nothing to pack. An entry at fault is left out and the walk goes on.
bool CollectInputTree(const std::vector<std::string>& inputs, const TreeOptions& options, InputTree* tree,
                      std::vector<std::string>* faults);

// "SOUND\SB16" for the components.
std::string DosPathText(const std::vector<std::string>& components);

}  // namespace vexapack

#endif
