#include "tools/common/fat12_writer.h"

#include <cstring>

#include "format/little_endian.h"

namespace fat12 {
namespace {

// Boot code for a PC started from the disk: it says the disk does not
// start a system and, after a key, hands the start back to the BIOS
// (INT 19h). Placed at byte 62, where the extended parameter block ends;
// the message follows it at byte 96 (7C60h once loaded).
const uint8_t kBootCode[] = {
    0xFA,              // cli
    0x31, 0xC0,        // xor ax, ax
    0x8E, 0xD8,        // mov ds, ax
    0x8E, 0xD0,        // mov ss, ax
    0xBC, 0x00, 0x7C,  // mov sp, 7C00h
    0xFB,              // sti
    0xBE, 0x60, 0x7C,  // mov si, 7C60h (the message)
    0xAC,              // next: lodsb
    0x08, 0xC0,        // or al, al
    0x74, 0x09,        // jz wait
    0xB4, 0x0E,        // mov ah, 0Eh (teletype output)
    0xBB, 0x07, 0x00,  // mov bx, 7
    0xCD, 0x10,        // int 10h
    0xEB, 0xF2,        // jmp next
    0x30, 0xE4,        // wait: xor ah, ah
    0xCD, 0x16,        // int 16h
    0xCD, 0x19,        // int 19h
};
const char kBootMessage[] = "This disk does not start a system. Take it out and press a key.\r\n";
enum { kBootCodeAt = 62, kBootMessageAt = 96 };
static_assert(kBootCodeAt + sizeof kBootCode == kBootMessageAt, "the message follows the code");
static_assert(kBootMessageAt + sizeof kBootMessage <= 510, "the boot sector holds the message");

// The 11 bytes of a directory entry's name: base and extension padded with
// blanks. False for a name that is not 1-8 characters, a dot and 0-3.
bool EntryName(const std::string& dosName, uint8_t out[11]) {
  size_t dot = dosName.find('.');
  std::string base = dosName.substr(0, dot), ext = dot == std::string::npos ? "" : dosName.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  for (char c : dosName)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*+,/:;<=>?[\\]|", c)) return false;
  std::memset(out, ' ', 11);
  std::memcpy(out, base.data(), base.size());
  std::memcpy(out + 8, ext.data(), ext.size());
  if (out[0] == 0xE5) out[0] = 0x05;  // E5h marks a deleted entry
  return true;
}

void PutBootSector(const NewDisk& disk, uint8_t* b) {
  const FloppyFormat& f = *disk.format;
  b[0] = 0xEB;  // jmp short to the boot code, nop
  b[1] = kBootCodeAt - 2;
  b[2] = 0x90;
  std::memcpy(b + 3, "VEXAPACK", 8);
  PutLe16(b + 11, kFloppySectorBytes);
  b[13] = f.sectorsPerCluster;
  PutLe16(b + 14, kFloppyReservedSectors);
  b[16] = kFloppyFatCount;
  PutLe16(b + 17, f.rootEntries);
  PutLe16(b + 19, f.sectors);
  b[21] = f.media;
  PutLe16(b + 22, f.sectorsPerFat);
  PutLe16(b + 24, f.sectorsPerTrack);
  PutLe16(b + 26, f.heads);
  // Hidden sectors (28) and the 32-bit sector count (32) stay 0; the drive
  // number (36) is the first floppy's, 0.
  b[38] = 0x29;  // the extended parameter block: serial, label, type
  PutLe32(b + 39, disk.serial);
  std::memset(b + 43, ' ', 11);
  if (disk.label.empty())
    std::memcpy(b + 43, "NO NAME", 7);
  else
    std::memcpy(b + 43, disk.label.data(), disk.label.size());
  std::memcpy(b + 54, "FAT12   ", 8);
  std::memcpy(b + kBootCodeAt, kBootCode, sizeof kBootCode);
  std::memcpy(b + kBootMessageAt, kBootMessage, sizeof kBootMessage);
  b[510] = 0x55;
  b[511] = 0xAA;
}

void PutEntry(uint8_t* e, const uint8_t name[11], uint8_t attributes, DosStamp stamp, uint32_t cluster,
              uint32_t size) {
  std::memcpy(e, name, 11);
  e[11] = attributes;
  PutLe16(e + 22, stamp.time);
  PutLe16(e + 24, stamp.date);
  PutLe16(e + 26, static_cast<uint16_t>(cluster));
  PutLe32(e + 28, size);
}

}  // namespace

void PutFat12(uint8_t* fat, uint32_t cluster, uint32_t value) {
  uint8_t* p = fat + cluster * 3 / 2;
  if (cluster & 1) {
    p[0] = static_cast<uint8_t>((p[0] & 0x0F) | (value << 4 & 0xF0));
    p[1] = static_cast<uint8_t>(value >> 4);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>((p[1] & 0xF0) | (value >> 8 & 0x0F));
  }
}

uint64_t ClustersFor(const FloppyFormat& format, const std::vector<NewFile>& files) {
  uint64_t clusterBytes = FloppyClusterBytes(format), clusters = 0;
  for (const NewFile& file : files) clusters += (file.bytes->size() + clusterBytes - 1) / clusterBytes;
  return clusters;
}

bool WriteImage(const NewDisk& disk, std::vector<uint8_t>* image, std::string* why) {
  const FloppyFormat& f = *disk.format;
  if (ClustersFor(f, disk.files) > FloppyClusters(f)) {
    *why = "the files do not fit the disk's data area";
    return false;
  }
  if (disk.files.size() + (disk.label.empty() ? 0 : 1) > f.rootEntries) {
    *why = "the files do not fit the disk's root directory";
    return false;
  }
  uint8_t labelName[11];
  std::memset(labelName, ' ', 11);
  if (disk.label.size() > 11) {
    *why = "a volume label is at most 11 characters";
    return false;
  }
  std::memcpy(labelName, disk.label.data(), disk.label.size());
  std::vector<uint8_t> out(static_cast<size_t>(f.sectors) * kFloppySectorBytes, 0);
  PutBootSector(disk, out.data());
  uint8_t* fat = out.data() + kFloppyReservedSectors * kFloppySectorBytes;
  PutFat12(fat, 0, 0xF00u | f.media);
  PutFat12(fat, 1, 0xFFF);
  uint8_t* root = fat + kFloppyFatCount * f.sectorsPerFat * kFloppySectorBytes;
  uint8_t* data = out.data() + static_cast<size_t>(FloppySystemSectors(f)) * kFloppySectorBytes;
  uint8_t* entry = root;
  if (!disk.label.empty()) {
    PutEntry(entry, labelName, 0x08, disk.labelStamp, 0, 0);
    entry += kFatDirEntryBytes;
  }
  const uint32_t clusterBytes = FloppyClusterBytes(f);
  uint32_t next = 2;  // the first free cluster
  for (const NewFile& file : disk.files) {
    uint8_t name[11];
    if (!EntryName(file.dosName, name)) {
      *why = file.dosName + ": not a DOS 8.3 name";
      return false;
    }
    const std::vector<uint8_t>& bytes = *file.bytes;
    uint32_t clusters = static_cast<uint32_t>((bytes.size() + clusterBytes - 1) / clusterBytes);
    PutEntry(entry, name, 0x20, file.stamp, clusters ? next : 0, static_cast<uint32_t>(bytes.size()));
    entry += kFatDirEntryBytes;
    if (!bytes.empty()) std::memcpy(data + static_cast<size_t>(next - 2) * clusterBytes, bytes.data(), bytes.size());
    for (uint32_t c = 0; c < clusters; ++c) PutFat12(fat, next + c, c + 1 == clusters ? 0xFFF : next + c + 1);
    next += clusters;
  }
  std::memcpy(fat + f.sectorsPerFat * kFloppySectorBytes, fat, f.sectorsPerFat * kFloppySectorBytes);
  image->swap(out);
  return true;
}

}  // namespace fat12
