#include "pack/volume_split.h"

#include <zlib.h>

#include <algorithm>

#include "pack/crc32_of.h"
#include "pack/mz_header.h"
#include "format/floppy_format.h"
#include "format/volume_format.h"

namespace pack {
namespace {

uint64_t RoundUp(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit * unit; }

// The payload bytes each volume takes, and the disk each goes on.
struct CutPlan {
  std::vector<uint64_t> counts;
  std::vector<uint16_t> disks;
  uint64_t room = 0;  // what the last volume's disk has left for the next volume
};

// Cuts the stream's first bytes bytes: volume 1 takes up to firstBytes,
// each further volume as much as its room holds behind its header; on a
// floppy the volume after volume 1 fills what disk 1 has left (disk1Room),
// every later one a disk of its own (perVolume bytes).
bool GreedyCut(uint64_t bytes, uint64_t firstBytes, uint64_t disk1Room, uint64_t perVolume, CutPlan* plan,
               std::string* error) {
  plan->counts.assign(1, std::min(firstBytes, bytes));
  plan->disks.assign(1, 1);
  uint64_t left = bytes - plan->counts[0];
  uint64_t room = disk1Room;
  uint16_t disk = 1;
  while (left > 0) {
    if (room <= kVolumeHeaderSize) {
      room = perVolume;
      ++disk;
    }
    uint64_t n = std::min(left, room - kVolumeHeaderSize);
    plan->counts.push_back(n);
    plan->disks.push_back(disk);
    left -= n;
    room = 0;
    if (plan->counts.size() > kMaxVolumes) {
      *error = "the payload of " + std::to_string(bytes) + " bytes takes more than " +
               std::to_string(kMaxVolumes) + " volumes";
      return false;
    }
  }
  plan->room = room;
  return true;
}

// The cut of a stream of total bytes whose installer reads the first
// readEnd (through the terminator; the file table behind it is the
// tools'): every volume holds at least one byte the installer reads, so
// that no disk is asked for only to carry the table's tail. Where the
// greedy cut leaves the last volume with table bytes alone, the stream
// before the last byte read is cut again and one volume takes that byte
// and the whole table; the set may then end a volume earlier.
bool PlanCut(uint64_t total, uint64_t readEnd, uint64_t firstBytes, const CutRule& rule, uint64_t firstFile,
             std::vector<uint64_t>* counts, std::vector<uint16_t>* disks, std::string* error) {
  // On a floppy the next volume fills what disk 1 has left.
  uint64_t disk1Room = 0;
  if (rule.disk.formatKb) {
    uint64_t c = rule.disk.clusterBytes;
    uint64_t used = RoundUp(firstFile, c) + RoundUp(rule.reserve, c);
    disk1Room = rule.disk.dataBytes > used ? rule.disk.dataBytes - used : 0;
  }
  uint64_t perVolume = rule.disk.formatKb ? rule.disk.dataBytes : rule.volumeSize;
  if (perVolume <= kVolumeHeaderSize) {
    *error = "a volume of " + std::to_string(perVolume) + " bytes holds no payload behind its " +
             std::to_string(kVolumeHeaderSize) + "-byte volume header";
    return false;
  }
  CutPlan plan;
  if (!GreedyCut(total, firstBytes, disk1Room, perVolume, &plan, error)) return false;
  if (plan.counts.size() > 1 && total - plan.counts.back() >= readEnd) {
    uint64_t tail = total - readEnd + 1;
    CutPlan head;
    if (!GreedyCut(readEnd - 1, firstBytes, disk1Room, perVolume, &head, error)) return false;
    // Beside volume 1 on disk 1 when its rest holds the tail, else on a
    // disk of its own.
    bool sameDisk = head.room > kVolumeHeaderSize && tail <= head.room - kVolumeHeaderSize;
    if (tail > perVolume - kVolumeHeaderSize) {
      *error = "the file table's " + std::to_string(total - readEnd) +
               " bytes and the last byte the installer reads take more than a volume of " +
               std::to_string(perVolume) + " bytes holds behind its " + std::to_string(kVolumeHeaderSize) +
               "-byte volume header; volumes of at least " + std::to_string(tail + kVolumeHeaderSize) +
               " bytes keep the table off a volume of its own";
      return false;
    }
    head.counts.push_back(tail);
    head.disks.push_back(static_cast<uint16_t>(head.disks.back() + (sameDisk ? 0 : 1)));
    if (head.counts.size() > kMaxVolumes) {
      *error = "the payload of " + std::to_string(total) + " bytes takes more than " + std::to_string(kMaxVolumes) +
               " volumes";
      return false;
    }
    plan = head;
  }
  *counts = plan.counts;
  *disks = plan.disks;
  return true;
}

}  // namespace

bool FloppyFitOf(int formatKb, FloppyFit* fit) {
  const FloppyFormat* f = FloppyFormatOf(formatKb);
  if (!f) return false;
  fit->formatKb = formatKb;
  fit->clusterBytes = FloppyClusterBytes(*f);
  fit->dataBytes = FloppyClusters(*f) * fit->clusterBytes;
  return true;
}

namespace {

// The payload as the set carries it: the bytes of encoded with the set's
// announcement in the header and the payload's CRC-32 that then follows in
// the terminator.
struct Patched {
  ByteSink* encoded;
  uint8_t header[kInstallHeaderSize];
  uint64_t crcAt;  // the terminator's field
  uint8_t crc[4];

  bool Read(uint64_t at, uint8_t* data, size_t n) const {
    if (!encoded->Read(at, data, n)) return false;
    for (size_t i = 0; i < n; ++i) {
      uint64_t p = at + i;
      if (p < kInstallHeaderSize) data[i] = header[p];
      if (p >= crcAt && p < crcAt + 4) data[i] = crc[p - crcAt];
    }
    return true;
  }
};

uint32_t WithLe32(uint32_t crc, uint32_t value) {
  uint8_t b[4];
  PutLe32(b, value);
  return Crc32Of(crc, b, 4);
}

// Copies n bytes of the patched payload from at into sink, behind a volume
// header that the copy's CRC-32 then completes.
bool CopyVolume(const Patched& payload, uint64_t at, uint64_t n, VolumeHeader h, ByteSink* sink) {
  uint8_t head[kVolumeHeaderSize] = {};
  if (!sink->Write(head, sizeof head)) return false;
  std::vector<uint8_t> piece(std::min<uint64_t>(n, 1 << 20));
  uint32_t crc = 0;
  for (uint64_t done = 0; done < n;) {
    size_t k = static_cast<size_t>(std::min<uint64_t>(n - done, piece.size()));
    if (!payload.Read(at + done, piece.data(), k) || !sink->Write(piece.data(), k)) return false;
    crc = Crc32Of(crc, piece.data(), k);
    done += k;
  }
  h.crc = crc;
  PutVolumeHeader(head, h);
  return sink->Patch(0, head, sizeof head);
}

// Volume sinks that keep each volume in memory.
struct MemoryVolumes : VolumeSinks {
  std::vector<MemorySink> sinks;
  std::vector<uint16_t> disks;
  explicit MemoryVolumes() { sinks.reserve(kMaxVolumes); }
  ByteSink* Volume(uint16_t, uint16_t disk, std::string*) override {
    sinks.emplace_back();
    disks.push_back(disk);
    return &sinks.back();
  }
};

const char kUnreadable[] = "the payload's temporary file cannot be read or a volume written";

// Where volume 1's MZ header ends: as far as the volume's room allows (the
// largest MZ header, the size DOSBox starts, the volume size or the disk
// less its reserve), in whole paragraphs. False when that leaves no room
// for the install header.
bool FirstVolumeEnd(const Bytes& stub, const MzLayout& info, const CutRule& rule, uint64_t* headerEnd,
                    std::string* error) {
  uint64_t p = info.payloadOffset, tail = stub.size() - info.headerBytes;
  // Volume 1's file: its header in whole paragraphs, then the load image.
  uint64_t cap = kDosBoxMaxFileBytes;
  if (rule.volumeSize) cap = std::min(cap, rule.volumeSize);
  if (rule.disk.formatKb) {
    uint64_t kept = RoundUp(rule.reserve, rule.disk.clusterBytes);
    cap = std::min(cap, rule.disk.dataBytes > kept ? rule.disk.dataBytes - kept : 0);
  }
  *headerEnd = cap > tail ? std::min<uint64_t>((cap - tail) / kParagraphSize * kParagraphSize, kMaxHeaderEnd) : 0;
  if (*headerEnd >= p + kInstallHeaderSize) return true;
  // The stub's load image behind the header, and the header through the
  // install header in whole paragraphs.
  uint64_t least = tail + RoundUp(p + kInstallHeaderSize, kParagraphSize);
  *error = "volume 1 cannot hold the install header: it takes at least " + std::to_string(least) +
           " bytes (the stub's " + std::to_string(stub.size()) + " and the install header), and " +
           (rule.disk.formatKb && rule.reserve ? "the disk less the reserve leaves it " : "a volume holds ") +
           std::to_string(cap);
  return false;
}

// The set's announcement in the payload's header and the payload's CRC-32
// in its terminator. One pass over the payload behind the header gives the
// identity (the bytes as encoded, the header's first bytes and the counts)
// and, with the announcement in the header, the payload's CRC-32 (up to
// the terminator).
bool AnnounceSet(const Layout& layout, const std::vector<uint64_t>& counts, uint16_t disks,
                 const std::string& baseName, Patched* payload, uint32_t* identity) {
  ByteSink* encoded = payload->encoded;
  uint64_t total = encoded->Size(), t = layout.terminatorOffset;
  uint32_t untilTerminator, fromTerminator;
  if (!SinkCrc(encoded, kInstallHeaderSize, t - kInstallHeaderSize, &untilTerminator) ||
      !SinkCrc(encoded, t, total - t, &fromTerminator))
    return false;
  uint32_t behindHeader = static_cast<uint32_t>(crc32_combine(untilTerminator, fromTerminator,
                                                             static_cast<z_off_t>(total - t)));
  *identity = static_cast<uint32_t>(crc32_combine(Crc32Of(payload->header, kSetIdentityBytes), behindHeader,
                                                 static_cast<z_off_t>(total - kInstallHeaderSize)));
  for (uint64_t n : counts) *identity = WithLe32(*identity, static_cast<uint32_t>(n));
  VolumeSet set = {};
  set.identity = *identity;
  set.volumes = static_cast<uint16_t>(counts.size());
  set.disks = disks;
  for (size_t i = 0; i < baseName.size() && i < kSetBaseNameSize; ++i) set.baseName[i] = baseName[i];
  set.firstBytes = static_cast<uint32_t>(counts[0]);
  PutSetAnnouncement(payload->header, set);
  // The announcement lies in the header, which the payload's CRC-32 covers.
  uint32_t payloadCrc = static_cast<uint32_t>(crc32_combine(Crc32Of(payload->header, kInstallHeaderSize),
                                                            untilTerminator,
                                                            static_cast<z_off_t>(t - kInstallHeaderSize)));
  payload->crcAt = t + kTerminatorPayloadCrc;
  PutLe32(payload->crc, payloadCrc);
  return true;
}

// Volume 1: the stub with the payload's first bytes in its MZ header.
bool WriteFirstVolume(const Bytes& stub, const Patched& payload, uint64_t firstBytes, VolumeSinks* sinks,
                      std::string* error) {
  Bytes part(firstBytes), first;
  ByteSink* sink = nullptr;
  if (!payload.Read(0, part.data(), part.size()) || !WidenMzHeader(stub, part, &first, error) ||
      !(sink = sinks->Volume(1, 1, error)) || !sink->Write(first.data(), first.size()))
    return error->empty() ? (*error = kUnreadable, false) : false;
  return true;
}

// Volumes 2 and on, each a volume header and its count of the payload's
// next bytes.
bool WriteFurtherVolumes(const Patched& payload, uint32_t identity, const std::vector<uint64_t>& counts,
                         const std::vector<uint16_t>& disks, VolumeSinks* sinks, std::string* error) {
  uint64_t at = counts[0];
  for (size_t i = 1; i < counts.size(); ++i) {
    VolumeHeader h = {identity, static_cast<uint16_t>(i + 1), disks[i], static_cast<uint32_t>(counts[i]), 0};
    ByteSink* sink = sinks->Volume(static_cast<uint16_t>(i + 1), disks[i], error);
    if (!sink || !CopyVolume(payload, at, counts[i], h, sink))
      return error->empty() ? (*error = kUnreadable, false) : false;
    at += counts[i];
  }
  return true;
}

}  // namespace

bool CutIntoVolumes(const Bytes& stub, ByteSink* encoded, const Layout& layout, const CutRule& rule,
                    const std::string& baseName, VolumeSinks* sinks, std::string* error) {
  MzLayout info;
  uint64_t headerEnd = 0;
  if (!ReadMzHeader(stub, &info, error) || !FirstVolumeEnd(stub, info, rule, &headerEnd, error)) return false;
  uint64_t total = encoded->Size(), firstBytes = headerEnd - info.payloadOffset;
  Patched payload{encoded, {}, total, {}};  // no patch but the header's until the set is planned
  if (!encoded->Read(0, payload.header, kInstallHeaderSize)) {
    *error = kUnreadable;
    return false;
  }
  // A payload that volume 1 holds whole is the one plain installer.
  if (firstBytes >= total) return WriteFirstVolume(stub, payload, total, sinks, error);
  if (!layout.announced || !PathLeavesAnnouncement(payload.header)) {
    *error = "a payload of volumes needs checksums (leave out --no-checksum)";
    return false;
  }
  std::vector<uint64_t> counts;
  std::vector<uint16_t> disks;
  if (!PlanCut(total, layout.tableOffset, firstBytes, rule, headerEnd + stub.size() - info.headerBytes, &counts,
               &disks, error))
    return false;
  firstBytes = counts[0];  // less than volume 1 holds where the table would fill the next volume alone
  uint32_t identity = 0;
  if (!AnnounceSet(layout, counts, disks.back(), baseName, &payload, &identity)) {
    *error = kUnreadable;
    return false;
  }
  return WriteFirstVolume(stub, payload, firstBytes, sinks, error) &&
         WriteFurtherVolumes(payload, identity, counts, disks, sinks, error);
}

bool CutIntoVolumes(const Bytes& stub, const Bytes& encoded, const Layout& layout, const CutRule& rule,
                    const std::string& baseName, std::vector<CutVolume>* volumes, std::string* error) {
  MemorySink source;
  source.bytes = encoded;
  MemoryVolumes sinks;
  volumes->clear();
  if (!CutIntoVolumes(stub, &source, layout, rule, baseName, &sinks, error)) return false;
  for (size_t i = 0; i < sinks.sinks.size(); ++i) volumes->push_back({std::move(sinks.sinks[i].bytes), sinks.disks[i]});
  return true;
}

}  // namespace pack
