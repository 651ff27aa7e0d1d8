/*
 * Prints a table with a row for each folder below the root and each file, then a line of totals.
 * Paths and links come from the tree, sizes and packing from the payload. The two are joined by
 * position alone, so FilesOf must give the files in the order in which the loops walk the tree.
 */
#include "tools/vexapack/dry_run.h"

#include "tools/vexapack/payload_tree.h"

namespace vexapack {
namespace {

void WriteDryRunRow(std::FILE* out, const std::string& path, const std::string& size, const char* packing,
                   const std::string& link) {
  char row[512];
  std::snprintf(row, sizeof row, "%-24s %9s  %-10s  %s", path.c_str(), size.c_str(), packing,
                link.empty() ? "" : ("-> " + link).c_str());
  std::string text = row;
  // The padding before an empty link would leave blanks at the end of the row, so they are cut off
  // here.
  std::fprintf(out, "%s\n", text.substr(0, text.find_last_not_of(' ') + 1).c_str());
}

}  // namespace

void WriteDryRun(const InputTree& tree, const pack::Payload& payload, std::FILE* out) {
  WriteDryRunRow(out, "DOS path", "Size", "Packing", "");
  std::vector<const pack::PayloadFile*> files = FilesOf(payload);
  size_t next = 0;
  int64_t bytes = 0;
  for (const TreeFolder& folder : tree.folders) {
    std::string prefix = folder.dosPath.empty() ? "" : DosPathText(folder.dosPath) + "\\";
    if (!folder.dosPath.empty()) WriteDryRunRow(out, prefix, "", "folder", folder.linkTarget);
    for (const TreeFile& file : folder.files) {
      const pack::PayloadFile& packed = *files[next++];
      WriteDryRunRow(out, prefix + file.dosName, std::to_string(pack::ContentSize(packed)),
                     packed.compress ? "compressed" : "stored", file.linkTarget);
      bytes += pack::ContentSize(packed);
    }
  }
  std::fprintf(out, "%zu %s, %lld bytes; required space %dK; nothing written (dry run)\n", next,
               next == 1 ? "file" : "files", static_cast<long long>(bytes), payload.requiredKb);
}

}  // namespace vexapack
