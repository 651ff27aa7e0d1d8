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

// The digits of n, at least least: a column as wide as its widest figure.
int Digits(uint64_t n, int least) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return std::max(digits, least);
}

// "INSTALL.002" for a set of two, "INSTALL.002 to INSTALL.005" for five.
std::string FurtherVolumes(const Walked& w) {
  auto name = [&w](unsigned number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03u", number);
    return w.setBaseName + digits;
  };
  if (w.setVolumes <= 2) return "further volume " + name(2);
  return "further volumes " + name(2) + " to " + name(w.setVolumes);
}

void WriteHeader(const Walked& w, std::FILE* out) {
  std::fprintf(out, "Payload at offset %u, MZ header to %u (%u relocation%s)\n", w.payloadOffset, w.headerBytes,
               w.relocationCount, w.relocationCount == 1 ? "" : "s");
  std::fprintf(out, "Magic words:       0x%04X 0x%04X\n", w.magic1, w.magic2);
  std::fprintf(out, "Required space:    %dK\n", w.requiredKb);
  std::fprintf(out, "Default directory: %s\n", shown_text::Shown(w.defaultDir).c_str());
  if (!w.isSet) return;
  std::fprintf(out, "Volume set:        %u volumes on %u %s, identity %08X, %s\n", w.setVolumes, w.setDisks,
               w.setDisks == 1 ? "disk" : "disks", w.setIdentity, FurtherVolumes(w).c_str());
  size_t most = 0;
  for (const WalkedVolume& v : w.volumes) most = std::max(most, v.bytes);
  for (const WalkedVolume& v : w.volumes)
    std::fprintf(out, "  volume %-3u disk %-3u %*zu payload bytes  %s\n", v.number, v.disk, Digits(most, 9), v.bytes,
                 v.file.c_str());
}

// The file's CRC-32 as the file table holds it, when there is a table.
std::string CrcColumn(const Walked& w, const WalkedFile& f) {
  if (!w.announced) return "";
  if (!f.haveTableCrc) return "  --------";
  char hex[16];
  std::snprintf(hex, sizeof hex, "  %08X", f.tableCrc);
  return hex;
}

// The widths of the listing's columns: the name column fits the longest
// DOS path and the size columns their widest figure, so that the columns
// stay in line for any size; with 8.3 names and sizes up to 8 digits a row
// is 80 columns wide at most, as a terminal shows it without wrapping.
struct Columns {
  int name = 12, size = 8, payload = 8;
};

Columns ColumnsOf(const Walked& w) {
  Columns c;
  for (const WalkedFile& f : w.files) {
    c.size = Digits(static_cast<uint64_t>(std::max(f.size, 0)), c.size);
    c.payload = Digits(f.dataBytes, c.payload);
    c.name = std::max(c.name, static_cast<int>(shown_text::Shown(DosPathOf(f)).size()));
  }
  for (const WalkedFolder& f : w.folders)
    c.name = std::max(c.name, static_cast<int>(shown_text::Shown(f.path).size() + 1));
  return c;
}

// A row for each file, each folder record's before the files it stands
// before; the files' sizes and payload bytes added up.
void WriteRows(const Walked& w, const Columns& c, std::FILE* out, int64_t* size, int64_t* packed) {
  size_t nextFolder = 0;
  // The folder records that stand before file number file, in order.
  auto folderRows = [&](size_t file) {
    for (; nextFolder < w.folders.size() && w.folders[nextFolder].firstFile <= file; ++nextFolder)
      std::fprintf(out, "%-*s %*s  %s\n", c.name, shown_text::Shown(w.folders[nextFolder].path + "\\").c_str(),
                   c.size, "", "folder");
  };
  for (const WalkedFile& f : w.files) {
    folderRows(static_cast<size_t>(&f - w.files.data()));
    std::fprintf(out, "%-*s %*d  %-10s %*zu  %4d%%  %s%s\n", c.name, shown_text::Shown(DosPathOf(f)).c_str(), c.size,
                 f.size, IsStoredKind(f.kind) ? "stored" : "compressed", c.payload, f.dataBytes,
                 Ratio(f.dataBytes, f.size), host::FormatDosStamp(DosStamp{f.time, f.date}).c_str(),
                 CrcColumn(w, f).c_str());
    *size += f.size;
    *packed += static_cast<int64_t>(f.dataBytes);
  }
  folderRows(w.files.size());
}

}  // namespace

int ListInstaller(const std::string& path, std::FILE* out, std::FILE* err, const std::string& volumesDir) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err, volumesDir)) return 1;
  return WriteListing(path, w, out, err);
}

int WriteListing(const std::string& path, const Walked& w, std::FILE* out, std::FILE* err) {
  Columns c = ColumnsOf(w);
  if (!w.damaged || w.damageOffset >= w.payloadOffset + kInstallHeaderSize) {
    WriteHeader(w, out);
    if (w.hasTexts) WriteProductTexts(w.texts, out);
    std::fprintf(out, "\n%-*s %*s  %-10s %*s  %5s  %-10s %s\n", c.name, "Name", c.size, "Size", "Packing", c.payload,
                 "Payload", "Ratio", "Date", w.announced ? "Time      CRC-32" : "Time");
  }
  int64_t size = 0, packed = 0;
  WriteRows(w, c, out, &size, &packed);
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
