#include "tools/vexapack/input_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "format/payload_format.h"
#include "format/upper_case.h"
#include "host_common/glob_match.h"
#include "tools/vexapack/dos_rename.h"

namespace vexapack {
namespace {

namespace fs = std::filesystem;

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
  std::string outputDir;               // the folder the output goes into; "" without one
  std::vector<std::string> ancestors;  // the folders being read, outermost first

  explicit Walker(const TreeOptions& o) : options(o) {
    if (!o.output.empty())
      outputDir = o.output.find('/') == std::string::npos ? "." : o.output.substr(0, o.output.rfind('/') + 1);
  }

  // True when both name the same entry (device and inode), links followed;
  // false when either cannot be reached.
  static bool Same(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !b.empty() && fs::equivalent(a, b, ec) && !ec;
  }

  bool Fail(const std::string& path, const std::string& what) {
    faults.push_back(path + ": " + what);
    return false;
  }

  bool Excluded(const std::string& name, const std::string& relative) const {
    for (const std::string& glob : options.excludes)
      if (host::GlobMatch(glob, name) || (!relative.empty() && host::GlobMatch(glob, relative, true)))
        return true;
    return false;
  }

  // The entry behind path, following a symbolic link; false with the fault.
  bool Resolve(const std::string& path, fs::file_status* st, std::string* linkTarget) {
    std::error_code ec;
    fs::file_status own = fs::symlink_status(path, ec);
    if (ec) return Fail(path, "cannot be read: " + ec.message());
    linkTarget->clear();
    if (!fs::is_symlink(own)) {
      *st = own;
      return true;
    }
    fs::path target = fs::read_symlink(path, ec);
    *linkTarget = !ec && !target.empty() ? target.string() : "?";
    *st = fs::status(path, ec);
    if (!ec) return true;
    if (ec == std::errc::too_many_symbolic_link_levels)
      return Fail(path, "is a symbolic link in a loop (-> " + *linkTarget + ")");
    if (ec == std::errc::no_such_file_or_directory)
      return Fail(path, "is a symbolic link that points nowhere (-> " + *linkTarget + ")");
    return Fail(path, "cannot be read: " + ec.message());
  }

  // The names in the folder at path, in the order of their upper-cased
  // names; false with the fault.
  bool FolderNames(const std::string& path, std::vector<std::string>* names) {
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
      names->push_back(it->path().filename().string());
    if (ec) return Fail(path, "cannot be read: " + ec.message());
    std::stable_sort(names->begin(), names->end(),
                     [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
    return true;
  }

  // The entries of the folder at path, relative its path inside the
  // folder given ("" for that folder itself).
  bool ReadFolder(const std::string& path, const std::string& relative, Node* node) {
    if (Same(path, outputDir))
      return Fail(options.output, "would be written among the files it packs (" + path + ")");
    for (const std::string& a : ancestors)
      if (Same(path, a)) return Fail(path, "is a symbolic link to a folder that holds it (a loop)");
    std::vector<std::string> names;
    if (!FolderNames(path, &names)) return false;
    ancestors.push_back(path);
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
    fs::file_status st;
    node->hostName = name;
    node->hostPath = path;
    if (!Resolve(path, &st, &node->linkTarget)) return false;
    if (!fs::is_directory(st)) {
      if (Same(path, options.output))
        return Fail(options.output, "would be written among the files it packs (" + path + ")");
      return true;
    }
    node->folder = true;
    return ReadFolder(path, relative, node);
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
        // Without renaming, every name at fault is one --rename would give a
        // short name. A collision names both host files.
        size_t other = static_cast<size_t>(names[i].sameAs);
        std::string why = names[i].sameAs < 0 ? names[i].why
                                              : "has the same DOS name " + names[other].dosName + " as " +
                                                    children[other]->hostPath;
        faults->push_back(n->hostPath + ": " + why + "; --rename gives it a short name");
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
