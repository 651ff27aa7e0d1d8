#include "tools/vexapack/list_installer.h"

#include <cstdio>

#include "tools/vexapack/dos_name.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {
namespace {

// Payload bytes as a share of the file's size, in whole percent.
int Ratio(size_t packed, int32_t size) {
  return size > 0 ? static_cast<int>((packed * 100 + static_cast<size_t>(size) / 2) / static_cast<size_t>(size)) : 0;
}

void WriteHeader(const Walked& w, std::FILE* out) {
  std::fprintf(out, "Payload at offset %u, MZ header to %u (%u relocations)\n", w.payloadOffset, w.headerBytes,
               w.relocationCount);
  std::fprintf(out, "Magic words:       0x%04X 0x%04X\n", w.magic1, w.magic2);
  std::fprintf(out, "Required space:    %dK\n", w.requiredKb);
  std::fprintf(out, "Default directory: %s\n", w.defaultDir.c_str());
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

int ListInstaller(const std::string& path, std::FILE* out, std::FILE* err) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err)) return 1;
  bool headerRead = !w.damaged || w.damageOffset >= w.payloadOffset + 88;
  if (headerRead) {
    WriteHeader(w, out);
    std::fprintf(out, "\n%-12s %9s  %-10s  %9s  %5s  %-10s  %s\n", "Name", "Size", "Packing", "Payload",
                 "Ratio", "Date", w.announced ? "Time      CRC-32" : "Time");
  }
  int64_t size = 0, packed = 0;
  for (const WalkedFile& f : w.files) {
    std::fprintf(out, "%-12s %9d  %-10s  %9zu  %4d%%  %s%s\n", f.name.c_str(), f.size,
                 f.flag ? "compressed" : "stored", f.dataBytes, Ratio(f.dataBytes, f.size),
                 FormatDosStamp(DosStamp{f.time, f.date}).c_str(), CrcColumn(w, f).c_str());
    size += f.size;
    packed += static_cast<int64_t>(f.dataBytes);
  }
  if (!w.Sound()) {
    for (const std::string& line : FaultLines(path, w)) std::fprintf(err, "%s\n", line.c_str());
    return 1;
  }
  std::fprintf(out, "%zu files, %lld bytes, %lld bytes in the payload, %s\n", w.files.size(),
               static_cast<long long>(size), static_cast<long long>(packed),
               w.announced ? "a CRC-32 for each file" : "no checksums");
  return 0;
}

}  // namespace vexapack
