/*
 * Composes a starter product file in memory, then writes it in one go. The text is a fixed
 * preamble, the rows of kKeys in order, and the warnings from a trial collection of the folder's
 * tree. Both refusals come before the tree is read, and the report is printed only once the write
 * has succeeded, so a failed call prints nothing there. The same warning text goes into the file
 * and to the report, which is why it is kept as one string.
 */
#include "tools/vexapack/product_file_init.h"

#include <filesystem>
#include <system_error>

#include "tools/common/shown_text.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/input_tree.h"
#include "tools/vexapack/temp_file.h"

namespace vexapack {
namespace {

namespace fs = std::filesystem;

// Each key, its default as the file would give it, and its line of
// explanation; the first of a table is preceded by its header.
struct KeyLine {
  // Null for a key of the table above. The text may hold more than the header, as the [[files]]
  // row puts a comment ahead of it.
  const char* table;
  // Written verbatim, so a backslash is escaped for C++ and again for TOML: "C:\\\\VEXA" here is
  // "C:\\VEXA" in the file, which reads as C:\VEXA.
  const char* line;
  // Must stay on one line: only its start gets a "# ", so text after a line break would be read as
  // TOML.
  const char* explanation;
};

// A TOML key belongs to the last header before it, so a row must stay within its table's group.
// Only output and from are live lines; the others are commented out and set nothing.
const KeyLine kKeys[] = {
    {"[product]", "# name = \"VEXA\"", "The product's name on every screen."},
    {nullptr, "# version = \"1.0\"", "Its version, shown behind the name; \"\" for none."},
    {nullptr, "# maker = \"(C) 1994 VEXA Project\"", "The maker notice of the title bar, at most 21 characters (23 with a leading comma)."},
    {nullptr, "# notice = \"NOTICE.TXT\"",
     "A text file of 1 to 4 lines: the rights notice of the welcome screen (default: the stub's)."},
    {nullptr, "# config-program = \"CONFIG.EXE\"",
     "The program of the top folder that the final screen offers to start (8.3), or \"none\"."},
    {nullptr, "# default-dir = \"C:\\\\VEXA\"", "The destination the installer offers."},
    {"[build]", "output = \"../INSTALL.EXE\"", "The installer file to write, outside the folder it packs."},
    {nullptr, "# stub = \"VEXASTUB.EXE\"", "The MZ program that carries the payload (default: the toolkit's)."},
    {nullptr, "# compression = \"best\"",
     "\"best\" (each file stored or compressed, the smaller), \"fast\" (quicker, larger), \"store\" or "
     "\"compress\"."},
    {nullptr, "# checksums = true", "false writes the plain format: no CRC-32 of the payload or the files."},
    {nullptr, "# disk = 1440", "A volume set for floppies of this size in KB: 360, 720, 1200, 1440 or 2880 (default: "
                               "one installer file)."},
    {nullptr, "# reserve = 0", "With disk: bytes kept free on disk 1 for more files."},
    {nullptr, "# volume-size = \"1M\"", "Or volumes of at most this size: bytes, or a number with K or M."},
    {nullptr, "# required-kb = 640", "Disk space the installer asks for, in KB (default: the files in whole 4 KB "
                                     "clusters)."},
    {nullptr, "# date = 1994-08-23T10:51:14", "Every file's date and time (default: each file's own)."},
    {nullptr, "# jobs = 4", "Threads that compress (default: the machine's cores); the installer is the same."},
    {"# One [[files]] table per input, in the order they go in.\n[[files]]", "from = \".\"",
     "A file or folder; of a folder, its files and folders go where into says."},
    {nullptr, "# into = \"DATA\"", "The folder of the product it goes into (default: the top folder)."},
    {nullptr, "# exclude = [\"*.bak\", \"src/*\"]", "Files and folders whose name or path matches a glob stay out."},
    {nullptr, "# rename = false", "true gives every name that is not 8.3 a short DOS name (NAME~1.EXT)."},
};

// path inside dir, as the file names it.
std::string Inside(const std::string& path, const std::string& dir) {
  // Works on the text of the paths alone. "product/DATA/X.DAT" in "product" gives "DATA/X.DAT";
  // when no relative form exists the result is empty, and the whole path is shown instead.
  std::string relative = fs::u8path(path).lexically_relative(fs::u8path(dir)).generic_u8string();
  return relative.empty() ? path : relative;
}

// The warnings for the names of dir that DOS cannot take, one a line.
std::string NameWarnings(const std::string& dir) {
  TreeOptions options;
  // With renaming on, the collection works out the short names and lists them in renamed, which is
  // what the warnings are made from.
  options.rename = true;
  InputTree tree;
  std::vector<std::string> faults;
  CollectInputTree({TreeInput{dir, {}, {}, false}}, options, &tree, &faults);
  std::string lines;
  for (const Renamed& r : tree.renamed) {
    std::string name = fs::u8path(r.hostPath).filename().u8string(), dosName, why;
    // A name that passes on its own was renamed because of a clash, so the reason is worded here.
    // Otherwise the check has put the broken rule into why.
    if (DosFileName(name, &dosName, &why)) why = "shares its DOS name " + dosName + " with another name there";
    // The leading # keeps each warning a TOML comment.
    lines += "# warning: " + shown_text::Shown(Inside(r.hostPath, dir)) + ": " + why +
             "; rename = true (--rename) makes it " + r.dosPath + "\n";
  }
  return lines;
}

}  // namespace

bool InitProductFile(const std::string& dir, std::FILE* report, std::string* error) {
  std::error_code ec;
  // The overload with ec returns false where the other would throw, so a missing folder and one
  // that cannot be examined end in the same message.
  if (!fs::is_directory(fs::u8path(dir), ec)) {
    *error = Fault(dir, "is no folder; vexapack init writes the product file of a folder");
    return false;
  }
  std::string path = (fs::u8path(dir) / kProductFileName).generic_u8string();
  // symlink_status does not follow a link, so even a link to nothing counts as an existing file
  // and is left alone.
  if (fs::exists(fs::symlink_status(fs::u8path(path), ec))) {
    *error = Fault(path, "exists; vexapack init never overwrites a product file");
    return false;
  }
  std::string text =
      "# The product file of vexapack build (see vexa.toml(5)): \"vexapack build\" in this folder\n"
      "# builds the installer it describes, \"vexapack build -f PATH\" from anywhere else. Paths are\n"
      "# taken from this folder. Each key shows its default: remove the # to set it.\n";
  for (const KeyLine& k : kKeys) {
    if (k.table) text += std::string("\n") + k.table + "\n";
    text += std::string("# ") + k.explanation + "\n" + k.line + "\n";
  }
  // Collected before the write, so the new file is not in the tree that is examined.
  std::string warnings = NameWarnings(dir);
  text += warnings;
  if (!WriteFileAtomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error)) return false;
  std::fprintf(report, "%s", warnings.c_str());
  std::fprintf(report, "vexapack: wrote %s; edit it, then run vexapack build there\n",
               shown_text::Shown(path).c_str());
  return true;
}

}  // namespace vexapack
