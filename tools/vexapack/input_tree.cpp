#include "tools/vexapack/input_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "format/payload_format.h"
#include "format/upper_case.h"
#include "host_common/glob_match.h"
#include "host_common/os/os.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/dos_rename.h"

namespace vexapack {

const char kProductFileName[] = "vexa.toml";

namespace {

namespace fs = std::filesystem;

// An entry as found on the host, before it has a DOS name.
struct Node {
  std::string hostName, hostPath, linkTarget;
  bool folder = false;
  bool rename = false;  // its input's renaming
  std::vector<Node> children;  // of a folder, in the order of their upper-cased names
};

std::string Upper(std::string s) {
  for (char& c : s) c = UpperCase(c);
  return s;
}

// The last name of path, separators at its end aside (either separator
// on Windows).
std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && std::strchr(os::Separators(), p.back())) p.pop_back();
  return p.substr(p.find_last_of(os::Separators()) + 1);
}

struct Walker {
  const TreeOptions& options;
  const TreeInput* input = nullptr;  // the input being walked
  std::vector<std::string> faults;  // every fault that is not a name's, in the order met
  std::string outputDir;               // the folder the output goes into; "" without one
  std::vector<std::string> ancestors;  // the folders being read, outermost first

  explicit Walker(const TreeOptions& o) : options(o) {
    if (!o.output.empty())
      outputDir = o.output.find_first_of(os::Separators()) == std::string::npos
                      ? "."
                      : o.output.substr(0, o.output.find_last_of(os::Separators()) + 1);
  }

  // True when both name the same entry (device and inode), links followed;
  // false when either cannot be reached.
  // (Separators at the end are left out: Windows finds no folder "app\\"
  // equivalent to "app".)
  static bool Same(const std::string& a, const std::string& b) {
    auto trimmed = [](std::string p) {
      while (p.size() > 1 && std::strchr(os::Separators(), p.back()) && p[p.size() - 2] != ':') p.pop_back();
      return p;
    };
    std::error_code ec;
    return !b.empty() && fs::equivalent(fs::u8path(trimmed(a)), fs::u8path(trimmed(b)), ec) && !ec;
  }

  bool Fail(const std::string& path, const std::string& what) {
    faults.push_back(path + ": " + what);
    return false;
  }

  bool Excluded(const std::string& name, const std::string& relative) const {
    for (const std::vector<std::string>* globs : {&options.excludes, &input->excludes})
      for (const std::string& glob : *globs)
        if (host::GlobMatch(glob, name) || (!relative.empty() && host::GlobMatch(glob, relative, true)))
          return true;
    return false;
  }

  // The product file describes the product and is no part of it.
  bool ProductFile(const std::string& path, const std::string& relative) const {
    return relative == kProductFileName || Same(path, options.productFile);
  }

  // The entry behind path, following a symbolic link; false with the fault.
  bool Resolve(const std::string& path, fs::file_status* st, std::string* linkTarget) {
    std::error_code ec;
    fs::file_status own = fs::symlink_status(fs::u8path(path), ec);
    if (ec) return Fail(path, "cannot be read: " + ec.message());
    linkTarget->clear();
    if (!fs::is_symlink(own)) {
      *st = own;
      return true;
    }
    fs::path target = fs::read_symlink(fs::u8path(path), ec);
    *linkTarget = !ec && !target.empty() ? target.u8string() : "?";
    *st = fs::status(fs::u8path(path), ec);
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
    // Through the seam, which reads folders past 260 characters on Windows.
    if (!os::ListFolder(path, names)) return Fail(path, std::string("cannot be read: ") + std::strerror(errno));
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
    std::string prefix = std::strchr(os::Separators(), path.back()) ? path : path + "/";
    // An entry at fault is left out (a folder keeps what was read of it,
    // whose names are judged too) and the walk reads on, so that one run
    // names every fault of the tree.
    bool ok = true;
    for (const std::string& name : names) {
      std::string rel = relative.empty() ? name : relative + "/" + name;
      if (Excluded(name, rel) || ProductFile(prefix + name, rel)) continue;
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
    node->rename = options.rename || input->rename;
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
  InputTree* tree;
  std::vector<std::string>* faults;

  // Gives the children of one DOS folder their names and goes down.
  void Name(const std::vector<const Node*>& children, const std::vector<std::string>& dosPath, size_t folder) {
    std::vector<std::string> hostNames;
    for (const Node* n : children) hostNames.push_back(n->hostName);
    // Names as renaming gives them, for every entry alike, so that a short
    // name never takes the name of an entry whose input renames nothing;
    // such an entry that would need renaming has its fault instead.
    std::vector<FolderName> names = DosNamesOfFolder(hostNames, true), unrenamed;
    for (size_t i = 0; i < children.size(); ++i) {
      const Node* n = children[i];
      if (names[i].renamed && !n->rename) {
        if (unrenamed.empty()) unrenamed = DosNamesOfFolder(hostNames, false);
        names[i] = unrenamed[i];
      }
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

// Puts node into the folder into below top, making the folders that are
// not there; a folder given puts its entries there.
void Place(Node node, const std::vector<std::string>& into, const std::string& inputPath, Node* top) {
  Node* at = top;
  for (const std::string& name : into) {
    auto same = std::find_if(at->children.begin(), at->children.end(),
                             [&name](const Node& c) { return c.folder && Upper(c.hostName) == name; });
    if (same == at->children.end()) {
      Node made;
      made.hostName = name;
      made.hostPath = inputPath;
      made.folder = true;
      at->children.push_back(std::move(made));
      same = at->children.end() - 1;
    }
    at = &*same;
  }
  if (!node.folder) {
    at->children.push_back(std::move(node));
    return;
  }
  for (Node& c : node.children) at->children.push_back(std::move(c));
}

}  // namespace

std::string DosPathText(const std::vector<std::string>& components) {
  std::string text;
  for (const std::string& c : components) text += (text.empty() ? "" : "\\") + c;
  return text;
}

bool ParseIntoFolder(const std::string& text, std::vector<std::string>* into, std::string* why) {
  into->clear();
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find_first_of("/\\", at);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at, end - at), dosName;
    at = end + 1;
    if (name.empty()) continue;
    if (!DosFileName(name, &dosName, why)) {
      *why = "'" + name + "' is " + *why;
      return false;
    }
    into->push_back(dosName);
  }
  if (DosPathText(*into).size() > kFolderPathMax) {
    *why = "the folder " + DosPathText(*into) + " is " + std::to_string(DosPathText(*into).size()) +
           " characters; a folder path holds at most 64";
    return false;
  }
  return true;
}

bool CollectInputTree(const std::vector<TreeInput>& inputs, const TreeOptions& options, InputTree* tree,
                      std::vector<std::string>* faults) {
  Walker walker(options);
  // The top folder: what the inputs put there, and the folders their into
  // names, made on the way and filled by every input that names them.
  std::vector<std::pair<const TreeInput*, Node>> given;
  for (const TreeInput& in : inputs) {
    walker.input = &in;
    Node node;
    if (walker.Excluded(BaseName(in.path), "")) continue;
    bool read = walker.Entry(in.path, BaseName(in.path), "", &node);
    if (read && node.folder && node.children.empty()) walker.Fail(in.path, "holds no files");
    // What was read around a fault still has its names judged.
    if (read || node.folder) given.emplace_back(&in, std::move(node));
  }
  // The top folder: what the inputs put there, then the folders that into
  // names, each the folder of that name already there or made, and shared.
  Node top;
  for (bool into : {false, true})
    for (auto& [in, node] : given)
      if (in->into.empty() != into) Place(std::move(node), in->into, in->path, &top);
  std::vector<const Node*> topChildren;
  for (const Node& c : top.children) topChildren.push_back(&c);
  *tree = InputTree();
  tree->folders.push_back(TreeFolder{});
  faults->clear();
  Namer namer{tree, faults};
  namer.Name(topChildren, {}, 0);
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
