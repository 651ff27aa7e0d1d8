#include "pack/volume_split.h"

#include <algorithm>

#include "pack/mz_header.h"
#include "format/crc32.h"
#include "format/volume_format.h"

namespace pack {
namespace {

uint64_t RoundUp(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit * unit; }

void AddLe32(uint32_t* crc, uint32_t value) {
  uint8_t b[4];
  PutLe32(b, value);
  *crc = Crc32(*crc, b, 4);
}

// The set's identity: the header's first bytes, the stream behind the
// header and every volume's byte count.
uint32_t SetIdentity(const Bytes& encoded, const std::vector<uint64_t>& counts) {
  MakeCrc32Table();
  uint32_t crc = Crc32(0, encoded.data(), kSetIdentityBytes);
  for (size_t at = kInstallHeaderSize; at < encoded.size(); at += 0x8000)
    crc = Crc32(crc, encoded.data() + at, static_cast<uint16_t>(std::min<size_t>(encoded.size() - at, 0x8000)));
  for (uint64_t n : counts) AddLe32(&crc, static_cast<uint32_t>(n));
  return crc;
}

// The payload bytes each volume takes, and the disk each goes on.
bool PlanCut(uint64_t total, uint64_t firstBytes, const CutRule& rule, uint64_t firstFile,
             std::vector<uint64_t>* counts, std::vector<uint16_t>* disks, std::string* error) {
  counts->assign(1, firstBytes);
  disks->assign(1, 1);
  uint64_t left = total - firstBytes;
  // On a floppy the next volume fills what disk 1 has left.
  uint64_t room = 0;
  uint16_t disk = 1;
  if (rule.disk.formatKb) {
    uint64_t c = rule.disk.clusterBytes;
    uint64_t used = RoundUp(firstFile, c) + RoundUp(rule.reserve, c);
    room = rule.disk.dataBytes > used ? rule.disk.dataBytes - used : 0;
  }
  uint64_t perVolume = rule.disk.formatKb ? rule.disk.dataBytes : rule.volumeSize;
  if (perVolume <= kVolumeHeaderSize) {
    *error = "a volume of " + std::to_string(perVolume) + " bytes holds no payload behind its " +
             std::to_string(kVolumeHeaderSize) + "-byte volume header";
    return false;
  }
  while (left > 0) {
    if (room <= kVolumeHeaderSize) {
      room = perVolume;
      ++disk;
    }
    uint64_t n = std::min(left, room - kVolumeHeaderSize);
    counts->push_back(n);
    disks->push_back(disk);
    left -= n;
    room = 0;
    if (counts->size() > kMaxVolumes) {
      *error = "the payload of " + std::to_string(total) + " bytes takes more than " +
               std::to_string(kMaxVolumes) + " volumes";
      return false;
    }
  }
  return true;
}

}  // namespace

bool FloppyFitOf(int formatKb, FloppyFit* fit) {
  // The data areas of the standard FAT12 formats (512-byte sectors): total
  // sectors less the boot sector, both FATs and the root directory.
  struct Row {
    int kb;
    uint32_t sectors, perCluster, perFat, rootEntries;
  };
  static const Row kRows[] = {
      {360, 720, 2, 2, 112}, {720, 1440, 2, 3, 112}, {1200, 2400, 1, 7, 224},
      {1440, 2880, 1, 9, 224}, {2880, 5760, 2, 9, 240},
  };
  for (const Row& r : kRows) {
    if (r.kb != formatKb) continue;
    uint32_t used = 1 + 2 * r.perFat + r.rootEntries * 32 / 512;
    fit->formatKb = formatKb;
    fit->clusterBytes = 512 * r.perCluster;
    fit->dataBytes = (r.sectors - used) / r.perCluster * fit->clusterBytes;
    return true;
  }
  return false;
}

bool CutIntoVolumes(const Bytes& stub, const Bytes& encoded, const Layout& layout, const CutRule& rule,
                    const std::string& baseName, std::vector<CutVolume>* volumes, std::string* error) {
  volumes->clear();
  MzLayout info;
  if (!ReadMzHeader(stub, &info, error)) return false;
  uint64_t p = info.payloadOffset, tail = stub.size() - info.headerBytes;
  // Volume 1's file: its header in whole paragraphs, then the load image.
  uint64_t cap = kDosBoxMaxFileBytes;
  if (rule.volumeSize) cap = std::min(cap, rule.volumeSize);
  if (rule.disk.formatKb) {
    uint64_t kept = RoundUp(rule.reserve, rule.disk.clusterBytes);
    cap = std::min(cap, rule.disk.dataBytes > kept ? rule.disk.dataBytes - kept : 0);
  }
  uint64_t headerEnd = cap > tail ? std::min<uint64_t>((cap - tail) / kParagraphSize * kParagraphSize,
                                                       kMaxHeaderEnd)
                                  : 0;
  if (headerEnd < p + kInstallHeaderSize) {
    *error = "volume 1 cannot hold the install header: the stub of " + std::to_string(stub.size()) +
             " bytes" + (rule.reserve ? " and the reserve" : std::string()) + " leave it " +
             std::to_string(cap) + " bytes";
    return false;
  }
  uint64_t firstBytes = headerEnd - p;
  if (firstBytes >= encoded.size()) {
    CutVolume only;
    if (!WidenMzHeader(stub, encoded, &only.file, error)) return false;
    volumes->push_back(std::move(only));
    return true;
  }
  if (!layout.announced || !PathLeavesAnnouncement(encoded.data())) {
    *error = "a payload of volumes needs checksums (leave out --no-checksum)";
    return false;
  }
  std::vector<uint64_t> counts;
  std::vector<uint16_t> disks;
  if (!PlanCut(encoded.size(), firstBytes, rule, headerEnd + tail, &counts, &disks, error)) return false;
  Bytes stream = encoded;
  VolumeSet set = {};
  set.identity = SetIdentity(stream, counts);
  set.volumes = static_cast<uint16_t>(counts.size());
  set.disks = disks.back();
  for (size_t i = 0; i < baseName.size() && i < kSetBaseNameSize; ++i) set.baseName[i] = baseName[i];
  set.firstBytes = static_cast<uint32_t>(firstBytes);
  PutSetAnnouncement(stream.data(), set);
  // The announcement lies in the header, which the payload's CRC-32 covers.
  size_t t = layout.terminatorOffset;
  PutLe32(stream.data() + t + kTerminatorPayloadCrc, Crc32Of(stream.data(), t));
  CutVolume first;
  if (!WidenMzHeader(stub, Bytes(stream.begin(), stream.begin() + firstBytes), &first.file, error)) return false;
  volumes->push_back(std::move(first));
  uint64_t at = firstBytes;
  for (size_t i = 1; i < counts.size(); ++i) {
    CutVolume v;
    v.disk = disks[i];
    v.file.resize(kVolumeHeaderSize);
    v.file.insert(v.file.end(), stream.begin() + at, stream.begin() + at + counts[i]);
    VolumeHeader h = {set.identity, static_cast<uint16_t>(i + 1), disks[i], static_cast<uint32_t>(counts[i]),
                      Crc32Of(v.file.data() + kVolumeHeaderSize, counts[i])};
    PutVolumeHeader(v.file.data(), h);
    volumes->push_back(std::move(v));
    at += counts[i];
  }
  return true;
}

}  // namespace pack
