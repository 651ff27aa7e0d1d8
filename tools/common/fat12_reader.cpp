/*
 * Checks a disk image from the outside in. ReadDisk validates the parameter block first, so that
 * the FAT, the root directory and the data area are known to lie inside the image before anything
 * reads them. It then walks the directories recursively, following each chain through a table of
 * taken clusters that the whole walk shares; that table catches both crossed chains and loops.
 * FileBytes does no checks of its own and relies on the cluster lists the walk built.
 */
#include "tools/common/fat12_reader.h"

#include <algorithm>
#include <cstring>

#include "format/floppy_format.h"
#include "format/little_endian.h"

namespace fat12 {
namespace {

// DOS reaches 64 characters of path: at most 32 folders deep.
const int kMaxDepth = 32;
// The largest cluster count of a FAT12 disk; from 4085 on a disk is FAT16.
const uint32_t kMaxFat12Clusters = 4084;

struct Reading {
  const uint8_t* image;
  Disk* disk;
  const uint8_t* fat;
  std::vector<uint8_t> used;  // per cluster: taken by a chain already
  uint32_t clusterBytes;
  std::string* why;

  // Two 12-bit entries share three bytes, so cluster 5 starts at byte 7 (5 * 3 / 2) and takes the
  // upper 12 bits of bytes 7 and 8, while cluster 4 takes the lower 12 bits of bytes 6 and 7.
  uint32_t Next(uint32_t cluster) const {
    const uint8_t* p = fat + cluster * 3 / 2;
    uint32_t pair = p[0] | static_cast<uint32_t>(p[1]) << 8;
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
  }

  bool Fault(const std::string& what) {
    *why = what;
    return false;
  }

  // The chain from first, each cluster on the disk and in no other chain.
  bool Chain(uint32_t first, const std::string& path, std::vector<uint32_t>* clusters) {
    for (uint32_t c = first;;) {
      // The range check must come before used is indexed. It also refuses link values such as 1 or
      // FF0h, which the tests below let through.
      if (c < 2 || c >= disk->clusters + 2) return Fault(path + ": its clusters leave the disk");
      // A chain that loops meets its own mark here, so the walk ends after at most one visit to
      // each cluster.
      if (used[c]) return Fault(path + ": shares cluster " + std::to_string(c) + " with another file or folder");
      used[c] = 1;
      clusters->push_back(c);
      uint32_t next = Next(c);
      if (next >= 0xFF8) return true;
      if (next == 0) return Fault(path + ": its clusters run into a free cluster");
      if (next == 0xFF7) return Fault(path + ": its clusters run into a bad cluster");
      c = next;
    }
  }

  // The entries of the directory in bytes (count entries), below prefix.
  bool Directory(const uint8_t* bytes, size_t count, const std::string& prefix, bool root, int depth) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = bytes + i * kFatDirEntryBytes;
      if (e[0] == 0) return true;
      uint8_t attributes = e[11];
      if (e[0] == 0xE5 || attributes == 0x0F) continue;  // deleted; a long name's part
      std::string base(reinterpret_cast<const char*>(e), 8), ext(reinterpret_cast<const char*>(e + 8), 3);
      base.erase(base.find_last_not_of(' ') + 1);
      ext.erase(ext.find_last_not_of(' ') + 1);
      if (attributes & 0x08) {
        // A label runs across both name fields without a dot: "VEXA DEMO" is stored as "VEXA DEM"
        // and "O". The first one in the root counts.
        if (root && disk->label.empty()) disk->label = base + ext;
        continue;
      }
      if (!root && (base == "." || base == "..") && ext.empty()) continue;
      // A stored 05h stands for a first character E5h, which would mark the entry deleted. It is
      // put back before the check below, which refuses control characters.
      if (base[0] == 0x05) base[0] = static_cast<char>(0xE5);
      std::string name = ext.empty() ? base : base + "." + ext;
      for (char c : base + ext)
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*+,./:;<=>?[\\]|", c))
          return Fault(prefix + name + ": not a name a FAT directory holds");
      if (base.empty()) return Fault(prefix + name + ": not a name a FAT directory holds");
      DiskEntry entry;
      entry.path = prefix + name;
      entry.folder = (attributes & 0x10) != 0;
      entry.stamp = DosStamp{Le16(e + 22), Le16(e + 24)};
      uint32_t first = Le16(e + 26);
      if (!entry.folder) {
        entry.size = Le32(e + 28);
        // An empty file has no chain, so its first cluster is not looked at.
        if (entry.size > 0 && !Chain(first, entry.path, &entry.clusters)) return false;
        // Rounded up in 64 bits, since a damaged size near 4 GB would overflow 32. With clusters
        // of 1024 bytes, 5000 bytes need 5.
        uint64_t needed = (static_cast<uint64_t>(entry.size) + clusterBytes - 1) / clusterBytes;
        if (entry.clusters.size() < needed) return Fault(entry.path + ": its clusters end before its size");
        if (entry.clusters.size() > needed) return Fault(entry.path + ": has more clusters than its size takes");
        disk->entries.push_back(entry);
        continue;
      }
      if (depth >= kMaxDepth) return Fault(entry.path + ": folders nested deeper than DOS reaches");
      if (!Chain(first, entry.path, &entry.clusters)) return false;
      disk->entries.push_back(entry);
      std::vector<uint8_t> folder;
      // A folder's clusters need not be neighbours, so they are joined into one buffer before its
      // entries are read.
      for (uint32_t c : entry.clusters) {
        const uint8_t* at = image + disk->dataAt + static_cast<size_t>(c - 2) * clusterBytes;
        folder.insert(folder.end(), at, at + clusterBytes);
      }
      if (!Directory(folder.data(), folder.size() / kFatDirEntryBytes, entry.path + "\\", false, depth + 1))
        return false;
    }
    return true;
  }
};

}  // namespace

bool ReadDisk(const uint8_t* image, size_t size, Disk* out, std::string* why) {
  if (size < 512) {
    *why = "too short for a boot sector";
    return false;
  }
  const uint8_t* b = image;
  uint32_t bytesPerSector = Le16(b + 11), perCluster = b[13], reserved = Le16(b + 14), fats = b[16];
  uint32_t rootEntries = Le16(b + 17), sectors = Le16(b + 19), perFat = Le16(b + 22);
  // A 16-bit count of 0 means that the count is in the 32-bit field.
  if (sectors == 0) sectors = Le32(b + 32);
  bool powers = bytesPerSector >= 512 && bytesPerSector <= 4096 && (bytesPerSector & (bytesPerSector - 1)) == 0 &&
                perCluster >= 1 && perCluster <= 128 && (perCluster & (perCluster - 1)) == 0;
  if (!powers || reserved < 1 || fats < 1 || fats > 2 || rootEntries == 0 || perFat == 0) {
    *why = "no FAT parameter block in its boot sector";
    return false;
  }
  uint64_t rootSectors = (static_cast<uint64_t>(rootEntries) * kFatDirEntryBytes + bytesPerSector - 1) / bytesPerSector;
  uint64_t system = reserved + static_cast<uint64_t>(fats) * perFat + rootSectors;
  // Tested before the subtraction below, which would otherwise wrap around.
  if (system >= sectors) {
    *why = "its parameter block leaves no data area";
    return false;
  }
  // Filled locally and copied out at the end, so a fault leaves *out as it was.
  Disk disk;
  disk.bytesPerSector = bytesPerSector;
  disk.sectorsPerCluster = perCluster;
  disk.clusters = static_cast<uint32_t>((sectors - system) / perCluster);
  disk.imageBytes = static_cast<uint64_t>(sectors) * bytesPerSector;
  disk.dataAt = static_cast<size_t>(system * bytesPerSector);
  // Comes before the length check, so that a larger kind of disk is reported as such even when its
  // image is also short.
  if (disk.clusters > kMaxFat12Clusters) {
    *why = "not a FAT12 disk (" + std::to_string(disk.clusters) + " clusters)";
    return false;
  }
  if (disk.imageBytes > size) {
    *why = "cut short: its parameter block counts " + std::to_string(disk.imageBytes) + " bytes";
    return false;
  }
  // Room for the two bytes Next reads for the last cluster: 713 clusters need 715 * 3 / 2 + 1 =
  // 1073 bytes.
  if ((disk.clusters + 2) * 3 / 2 + 1 > static_cast<uint64_t>(perFat) * bytesPerSector) {
    *why = "its FAT is too small for its clusters";
    return false;
  }
  // The values follow the order of Reading's fields. used has two extra elements so that cluster
  // numbers, which start at 2, index it directly.
  Reading r{image, &disk, image + reserved * bytesPerSector, std::vector<uint8_t>(disk.clusters + 2, 0),
            bytesPerSector * perCluster, why};
  for (uint32_t c = 2; c < disk.clusters + 2; ++c)
    if (r.Next(c) == 0) ++disk.freeClusters;
  size_t rootAt = static_cast<size_t>((reserved + static_cast<uint64_t>(fats) * perFat) * bytesPerSector);
  if (!r.Directory(image + rootAt, rootEntries, "", true, 0)) return false;
  *out = disk;
  return true;
}

std::vector<uint8_t> FileBytes(const uint8_t* image, const Disk& disk, const DiskEntry& entry) {
  std::vector<uint8_t> bytes;
  size_t clusterBytes = static_cast<size_t>(disk.bytesPerSector) * disk.sectorsPerCluster;
  for (uint32_t c : entry.clusters) {
    const uint8_t* at = image + disk.dataAt + static_cast<size_t>(c - 2) * clusterBytes;
    // The last cluster gives only what is left of the size: 5000 bytes in clusters of 1024 are
    // four whole ones and 904 bytes. A folder's size is 0, so it yields nothing.
    size_t n = std::min<size_t>(clusterBytes, entry.size - bytes.size());
    bytes.insert(bytes.end(), at, at + n);
  }
  return bytes;
}

}  // namespace fat12
