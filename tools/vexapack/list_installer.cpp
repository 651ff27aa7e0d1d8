#include "tools/vexapack/list_installer.h"

#include <algorithm>
#include <cstdio>

#include "format/payload_format.h"
#include "host_common/local_time.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/walk_faults.h"
#include "tools/vexapack/product_options.h"
#include "tools/common/shown_text.h"


namespace vexapack {
namespace {

// The space packing saves, in whole percent of the file's size (negative
// when the packed data is larger), rounded to nearest; 0 for an empty file.
int Ratio(size_t packed, int32_t size) {
  if (size <= 0) return 0;
  int64_t saved = (static_cast<int64_t>(size) - static_cast<int64_t>(packed)) * 100;
  int64_t half = saved < 0 ? -size / 2 : size / 2;
  return static_cast<int>((saved + half) / size);
}

void WriteHeader(const Walked& w, std::FILE* out) {
  std::fprintf(out, "Payload at offset %u, MZ header to %u (%u relocation%s)\n", w.payloadOffset, w.headerBytes,
               w.relocationCount, w.relocationCount == 1 ? "" : "s");
  std::fprintf(out, "Magic words:       0x%04X 0x%04X\n", w.magic1, w.magic2);
  std::fprintf(out, "Required space:    %dK\n", w.requiredKb);
  std::fprintf(out, "Default directory: %s\n", shown_text::Shown(w.defaultDir).c_str());
  if (!w.isSet) return;
  std::fprintf(out, "Volume set:        %u volumes on %u disks, identity %08X, further volumes %s.002 on\n",
               w.setVolumes, w.setDisks, w.setIdentity, w.setBaseName.c_str());
  for (const WalkedVolume& v : w.volumes)
    std::fprintf(out, "  volume %-3u disk %-3u %9zu payload bytes  %s\n", v.number, v.disk, v.bytes, v.file.c_str());
}

// The file's CRC-32 as the file table holds it, when there is a table.
std::string CrcColumn(const Walked& w, const WalkedFile& f) {
  if (!w.announced) return "";
  if (!f.haveTableCrc) return "  --------";
  char hex[16];
  std::snprintf(hex, sizeof hex, "  %08X", f.tableCrc);
  return hex;
}

}  // namespace

int ListInstaller(const std::string& path, std::FILE* out, std::FILE* err, const std::string& volumesDir) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err, volumesDir)) return 1;
  bool headerRead = !w.damaged || w.damageOffset >= w.payloadOffset + kInstallHeaderSize;
  // The name column fits the longest DOS path, so that the columns behind
  // it stay in line; with 8.3 names a row is 80 columns wide at most (sizes
  // up to 8 digits), as a terminal shows it without wrapping.
  int width = 12;
  for (const WalkedFile& f : w.files)
    width = std::max(width, static_cast<int>(shown_text::Shown(DosPathOf(f)).size()));
  for (const WalkedFolder& f : w.folders)
    width = std::max(width, static_cast<int>(shown_text::Shown(f.path).size() + 1));
  if (headerRead) {
    WriteHeader(w, out);
    if (w.hasTexts) WriteProductTexts(w.texts, out);
    std::fprintf(out, "\n%-*s %8s  %-10s %8s  %5s  %-10s %s\n", width, "Name", "Size", "Packing", "Payload",
                 "Ratio", "Date", w.announced ? "Time      CRC-32" : "Time");
  }
  int64_t size = 0, packed = 0;
  size_t nextFolder = 0;
  // The folder records that stand before file number file, in order.
  auto folderRows = [&](size_t file) {
    for (; nextFolder < w.folders.size() && w.folders[nextFolder].firstFile <= file; ++nextFolder)
      std::fprintf(out, "%-*s %8s  %s\n", width, shown_text::Shown(w.folders[nextFolder].path + "\\").c_str(), "",
                   "folder");
  };
  for (const WalkedFile& f : w.files) {
    folderRows(static_cast<size_t>(&f - w.files.data()));
    std::fprintf(out, "%-*s %8d  %-10s %8zu  %4d%%  %s%s\n", width, shown_text::Shown(DosPathOf(f)).c_str(), f.size,
                 IsStoredKind(f.kind) ? "stored" : "compressed", f.dataBytes, Ratio(f.dataBytes, f.size),
                 host::FormatDosStamp(DosStamp{f.time, f.date}).c_str(), CrcColumn(w, f).c_str());
    size += f.size;
    packed += static_cast<int64_t>(f.dataBytes);
  }
  folderRows(w.files.size());
  if (!w.Sound()) {
    for (const std::string& line : FaultLines(path, w)) std::fprintf(err, "%s\n", line.c_str());
    return 1;
  }
  std::string folders = w.folders.empty() ? ""
                        : ", " + std::to_string(w.folders.size()) + (w.folders.size() == 1 ? " folder" : " folders");
  std::fprintf(out, "%zu file%s%s, %lld bytes, %lld bytes in the payload, %s\n", w.files.size(),
               w.files.size() == 1 ? "" : "s", folders.c_str(), static_cast<long long>(size), static_cast<long long>(packed),
               w.announced ? "a CRC-32 for each file" : "no checksums");
  return 0;
}

}  // namespace vexapack
