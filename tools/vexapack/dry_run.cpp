#include "tools/vexapack/dry_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/common/shown_text.h"
#include "tools/vexapack/payload_tree.h"

namespace vexapack {
namespace {

struct DryRunRow {
  std::string path, size, packing, link;
};

// The rows in columns as wide as their widest entry (at least the
// 24-character path and 9-digit size of an 80-column row), without
// trailing blanks; the link target is a host path, shown as the tools
// show any.
void WriteDryRunRows(const std::vector<DryRunRow>& rows, std::FILE* out) {
  size_t pathWidth = 24, sizeWidth = 9;
  for (const DryRunRow& row : rows) {
    pathWidth = std::max(pathWidth, row.path.size());
    sizeWidth = std::max(sizeWidth, row.size.size());
  }
  for (const DryRunRow& row : rows) {
    std::string text = row.path + std::string(pathWidth - row.path.size() + 1, ' ') +
                       std::string(sizeWidth - row.size.size(), ' ') + row.size + "  " + row.packing;
    if (!row.link.empty())
      text += std::string(10 - std::min<size_t>(10, row.packing.size()), ' ') + "  -> " + shown_text::Shown(row.link);
    std::fprintf(out, "%s\n", text.substr(0, text.find_last_not_of(' ') + 1).c_str());
  }
}

}  // namespace

void WriteDryRun(const InputTree& tree, const pack::Payload& payload, std::FILE* out) {
  std::vector<DryRunRow> rows = {{"DOS path", "Size", "Packing", ""}};
  std::vector<const pack::PayloadFile*> files = FilesOf(payload);
  size_t next = 0;
  int64_t bytes = 0;
  for (const TreeFolder& folder : tree.folders) {
    std::string prefix = folder.dosPath.empty() ? "" : DosPathText(folder.dosPath) + "\\";
    if (!folder.dosPath.empty()) rows.push_back({prefix, "", "folder", folder.linkTarget});
    for (const TreeFile& file : folder.files) {
      const pack::PayloadFile& packed = *files[next++];
      rows.push_back({prefix + file.dosName, std::to_string(pack::ContentSize(packed)),
                      packed.compress ? "compressed" : "stored", file.linkTarget});
      bytes += pack::ContentSize(packed);
    }
  }
  WriteDryRunRows(rows, out);
  std::fprintf(out, "%zu %s, %lld bytes; required space %dK; nothing written (dry run)\n", next,
               next == 1 ? "file" : "files", static_cast<long long>(bytes), payload.requiredKb);
}

}  // namespace vexapack
