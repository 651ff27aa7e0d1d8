/*
 * Runs the payload walk on one installer and turns its outcome into an exit code and printed
 * lines. WalkInstallerFile fills a Walked; if that is not sound, its fault lines go to err and the
 * result is 1. Otherwise a single summary line built from the same Walked goes to out, worded
 * differently for a volume set and a lone installer, and a size warning may follow on err without
 * changing the result 0.
 */
#include "tools/vexapack/verify_installer.h"

#include <filesystem>

#include "tools/common/dosbox_limit.h"
#include "tools/common/grouped_number.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/walk_faults.h"

namespace vexapack {

int VerifyInstaller(const std::string& path, std::FILE* out, std::FILE* err, const std::string& volumesDir,
                    bool quiet) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err, volumesDir, WalkProgress{"verifying", quiet})) return 1;
  if (!w.Sound()) {
    for (const std::string& line : FaultLines(path, w)) std::fprintf(err, "%s\n", line.c_str());
    return 1;
  }
  // Empty without folders, so the summary reads "3 files, payload"; otherwise " in 1 folder" or "
  // in 2 folders".
  std::string folders = w.folders.empty() ? ""
                        : " in " + std::to_string(w.folders.size()) + (w.folders.size() == 1 ? " folder" : " folders");
  if (w.isSet)
    std::fprintf(out, "%s: sound: %s%s in %u volumes on %u disks; every volume's identity, number and "
                      "CRC-32, the payload's CRC-32 and every file's CRC-32 match\n",
                 shown_text::Shown(path).c_str(), grouped_number::Counted(w.files.size(), "file").c_str(), folders.c_str(), w.setVolumes,
                 w.setDisks);
  else
    std::fprintf(out, "%s: sound: %s%s, payload from offset %u to the terminator at %zu; %s\n",
                 shown_text::Shown(path).c_str(), grouped_number::Counted(w.files.size(), "file").c_str(), folders.c_str(), w.payloadOffset, w.terminatorOffset,
                 w.announced ? "the payload's CRC-32 and every file's CRC-32 match"
                             : "no checksums, so only the structure could be checked");
  // Sound as a file, but one that DOSBox cannot start: said, not refused.
  std::error_code ec;
  // The error_code overload does not throw; if the size cannot be had, the warning is skipped.
  uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
  if (!ec && size > kDosBoxMaxFileBytes)
    std::fprintf(err, "vexapack: warning: %s: %s\n", path.c_str(), dosbox_limit::Fault(static_cast<size_t>(size)).c_str());
  return 0;
}

}  // namespace vexapack
