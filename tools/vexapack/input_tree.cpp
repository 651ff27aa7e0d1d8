#include "tools/vexapack/input_tree.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "payload/payload_format.h"
#include "platform/upper_case.h"
#include "tools/vexapack/dos_rename.h"

namespace vexapack {
namespace {

// An entry as found on the host, before it has a DOS name.
struct Node {
  std::string hostName, hostPath, linkTarget;
  bool folder = false;
  std::vector<Node> children;  // of a folder, in the order of their upper-cased names
};

std::string Upper(std::string s) {
  for (char& c : s) c = UpperCase(c);
  return s;
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.substr(p.rfind('/') + 1);
}

struct Walker {
  const TreeOptions& options;
  std::vector<std::string> faults;  // every fault that is not a name's, in the order met
  struct stat outputDir = {};
  bool haveOutputDir = false;
  struct stat outputFile = {};
  bool haveOutputFile = false;
  std::vector<std::pair<dev_t, ino_t>> ancestors;

  explicit Walker(const TreeOptions& o) : options(o) {
    std::string dir = o.output.find('/') == std::string::npos ? "." : o.output.substr(0, o.output.rfind('/') + 1);
    haveOutputDir = stat(dir.c_str(), &outputDir) == 0;
    haveOutputFile = stat(o.output.c_str(), &outputFile) == 0;
  }

  bool Fail(const std::string& path, const std::string& what) {
    faults.push_back(path + ": " + what);
    return false;
  }

  bool Excluded(const std::string& name, const std::string& relative) const {
    for (const std::string& glob : options.excludes)
      if (fnmatch(glob.c_str(), name.c_str(), 0) == 0 ||
          (!relative.empty() && fnmatch(glob.c_str(), relative.c_str(), FNM_PATHNAME) == 0))
        return true;
    return false;
  }

  // The entry behind path, following a symbolic link; false with the fault.
  bool Resolve(const std::string& path, struct stat* st, std::string* linkTarget) {
    struct stat own;
    if (lstat(path.c_str(), &own) != 0) return Fail(path, std::string("cannot be read: ") + std::strerror(errno));
    linkTarget->clear();
    if (!S_ISLNK(own.st_mode)) {
      *st = own;
      return true;
    }
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    *linkTarget = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
    if (stat(path.c_str(), st) == 0) return true;
    if (errno == ELOOP) return Fail(path, "is a symbolic link in a loop (-> " + *linkTarget + ")");
    if (errno == ENOENT) return Fail(path, "is a symbolic link that points nowhere (-> " + *linkTarget + ")");
    return Fail(path, std::string("cannot be read: ") + std::strerror(errno));
  }

  bool IsOutputFolder(const struct stat& st) const {
    return haveOutputDir && st.st_dev == outputDir.st_dev && st.st_ino == outputDir.st_ino;
  }
  bool IsOutputFile(const struct stat& st) const {
    return haveOutputFile && st.st_dev == outputFile.st_dev && st.st_ino == outputFile.st_ino;
  }

  // The entries of the folder at path, relative its path inside the
  // folder given ("" for that folder itself).
  bool ReadFolder(const std::string& path, const struct stat& st, const std::string& relative, Node* node) {
    if (IsOutputFolder(st))
      return Fail(options.output, "would be written among the files it packs (" + path + ")");
    for (const auto& a : ancestors)
      if (a.first == st.st_dev && a.second == st.st_ino)
        return Fail(path, "is a symbolic link to a folder that holds it (a loop)");
    DIR* d = opendir(path.c_str());
    if (!d) return Fail(path, std::string("cannot be read: ") + std::strerror(errno));
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
    ancestors.push_back({st.st_dev, st.st_ino});
    std::string prefix = path.back() == '/' ? path : path + "/";
    // An entry at fault is left out (a folder keeps what was read of it,
    // whose names are judged too) and the walk reads on, so that one run
    // names every fault of the tree.
    bool ok = true;
    for (const std::string& name : names) {
      std::string rel = relative.empty() ? name : relative + "/" + name;
      if (Excluded(name, rel)) continue;
      Node child;
      bool read = Entry(prefix + name, name, rel, &child);
      if (read || child.folder) node->children.push_back(std::move(child));
      ok = ok && read;
    }
    ancestors.pop_back();
    return ok;
  }

  bool Entry(const std::string& path, const std::string& name, const std::string& relative, Node* node) {
    struct stat st;
    node->hostName = name;
    node->hostPath = path;
    if (!Resolve(path, &st, &node->linkTarget)) return false;
    if (!S_ISDIR(st.st_mode)) {
      if (IsOutputFile(st)) return Fail(options.output, "would be written among the files it packs (" + path + ")");
      return true;
    }
    node->folder = true;
    return ReadFolder(path, st, relative, node);
  }
};

struct Namer {
  bool rename;
  InputTree* tree;
  std::vector<std::string>* faults;

  // Gives the children of one DOS folder their names and goes down.
  void Name(const std::vector<const Node*>& children, const std::vector<std::string>& dosPath, size_t folder) {
    std::vector<std::string> hostNames;
    for (const Node* n : children) hostNames.push_back(n->hostName);
    std::vector<FolderName> names = DosNamesOfFolder(hostNames, rename);
    for (size_t i = 0; i < children.size(); ++i) {
      const Node* n = children[i];
      if (names[i].dosName.empty()) {
        // Without renaming, every name at fault is one --rename would give a short name.
        faults->push_back(n->hostPath + ": " + names[i].why + "; --rename gives it a short name");
        continue;
      }
      std::vector<std::string> path = dosPath;
      path.push_back(names[i].dosName);
      if (names[i].renamed) tree->renamed.push_back(Renamed{n->hostPath, DosPathText(path)});
      if (!n->folder) {
        tree->folders[folder].files.push_back(TreeFile{n->hostPath, names[i].dosName, n->linkTarget});
        continue;
      }
      std::string text = DosPathText(path);
      if (text.size() > kFolderPathMax) {
        faults->push_back(n->hostPath + ": its DOS path " + text + " is " + std::to_string(text.size()) +
                          " characters; a folder path holds at most 64");
        continue;
      }
      tree->folders.push_back(TreeFolder{path, n->hostPath, n->linkTarget, {}});
      std::vector<const Node*> grandchildren;
      for (const Node& c : n->children) grandchildren.push_back(&c);
      Name(grandchildren, path, tree->folders.size() - 1);
    }
  }
};

}  // namespace

std::string DosPathText(const std::vector<std::string>& components) {
  std::string text;
  for (const std::string& c : components) text += (text.empty() ? "" : "\\") + c;
  return text;
}

bool CollectInputTree(const std::vector<std::string>& inputs, const TreeOptions& options, InputTree* tree,
                      std::vector<std::string>* faults) {
  Walker walker(options);
  std::vector<Node> given;
  for (const std::string& path : inputs) {
    Node node;
    if (walker.Excluded(BaseName(path), "")) continue;
    bool read = walker.Entry(path, BaseName(path), "", &node);
    if (read && node.folder && node.children.empty()) walker.Fail(path, "holds no files");
    // What was read around a fault still has its names judged.
    if (read || node.folder) given.push_back(std::move(node));
  }
  // A folder given puts its entries into the top folder.
  std::vector<const Node*> top;
  for (const Node& n : given) {
    if (!n.folder) top.push_back(&n);
    if (n.folder)
      for (const Node& c : n.children) top.push_back(&c);
  }
  *tree = InputTree();
  tree->folders.push_back(TreeFolder{});
  faults->clear();
  Namer namer{options.rename, tree, faults};
  namer.Name(top, {}, 0);
  faults->insert(faults->end(), walker.faults.begin(), walker.faults.end());
  if (!faults->empty()) return false;
  std::stable_sort(tree->folders.begin() + 1, tree->folders.end(),
                   [](const TreeFolder& a, const TreeFolder& b) { return a.dosPath < b.dosPath; });
  size_t files = 0;
  for (const TreeFolder& f : tree->folders) files += f.files.size();
  if (files == 0) {
    faults->push_back("vexapack: no files to put into the installer");
    return false;
  }
  return true;
}

}  // namespace vexapack
