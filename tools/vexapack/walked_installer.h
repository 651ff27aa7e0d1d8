// What a walk of an installer file found: its headers, its files and
// folder records as read, the first damage and every other fault, and a
// set's volumes. Filled by the walk (payload_walk.h), read by the commands
// that list, verify, extract and pass an installer on.
#ifndef VEXA_TOOLS_VEXAPACK_WALKED_INSTALLER_H
#define VEXA_TOOLS_VEXAPACK_WALKED_INSTALLER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/product_block.h"

namespace vexapack {

using Bytes = std::vector<uint8_t>;

struct WalkedFile {
  std::string folder;       // the DOS path of its folder record's folder; "" for the destination
  size_t recordOffset = 0;  // in the installer file
  size_t dataOffset = 0;
  size_t dataBytes = 0;     // bytes of the payload the data takes
  Bytes nameField;          // the 13 bytes as stored
  std::string name;         // up to the NUL
  int32_t size = 0;
  uint8_t kind = 0;         // the kind byte: stored, or any other value but the folder record's for LZW
  uint16_t time = 0, date = 0;
  Bytes contents;           // the file as the installer would write it, when the walk keeps it
  uint32_t crc = 0;         // CRC-32 of the file as the installer would write it
  // The installer fails it: its name is no record name (IsRecordName), or
  // an earlier record has its path.
  bool refused = false;
  // With checksums: the file's entry in the file table, when it has one,
  // and whether contents match it (without an entry, of a set: whether
  // its record and data lie in further volumes whose CRC-32s hold).
  bool haveTableCrc = false;
  uint32_t tableCrc = 0;
  bool verified = false;
};

// A folder record: where it lies, its path ("" for the destination), and
// the index in files of the first file behind it.
struct WalkedFolder {
  size_t recordOffset = 0;
  std::string path;
  size_t firstFile = 0;
};

// The path of a file below the destination: "SOUND\SB16.DRV".
inline std::string DosPathOf(const WalkedFile& f) { return f.folder.empty() ? f.name : f.folder + "\\" + f.name; }

// One volume of a set as the walk met it: its file's name, where its
// payload bytes stand in the joined stream (offsets as if volume 1's MZ
// header carried the whole stream) and in its file.
struct WalkedVolume {
  std::string file;
  uint16_t number = 1, disk = 1;
  size_t joinedStart = 0;  // the stream offset of its first payload byte, counted from volume 1's byte 0
  size_t fileStart = 0;    // where that byte stands in its file
  size_t bytes = 0;        // payload bytes it holds (of a volume cut short, those it has)
  bool crcHeld = false;    // its CRC-32 matches its header's (never for volume 1, which has none)
};

// One fault found by the checksums: where it lies and what it is.
struct ChecksumFault {
  size_t offset = 0;
  std::string what;
};

struct Walked {
  // The product texts, when the load image carries a block.
  bool hasTexts = false;
  ProductTexts texts{};
  uint32_t payloadOffset = 0;  // P
  uint32_t headerBytes = 0;    // header paragraphs x 16: where the payload area ends
  uint16_t relocationCount = 0;
  uint16_t magic1 = 0, magic2 = 0;
  int32_t requiredKb = 0;
  std::string defaultDir;
  std::vector<WalkedFile> files;  // the files read whole before any damage
  std::vector<WalkedFolder> folders;  // the folder records read before any damage
  size_t terminatorOffset = 0;
  // The first damage: where it lies in the file and what it is.
  bool damaged = false;
  size_t damageOffset = 0;
  std::string damage;
  // The checksum extension. Announced: the header carries "VXC1" and L, and
  // the terminator and file table were looked for where L places them
  // (whatever record of size 0 the walk met first).
  bool announced = false;
  uint32_t announcedLength = 0;           // L
  size_t tableOffset = 0;                 // P + L
  uint16_t tableCount = 0;                // the terminator's count of file records
  // The faults found beside the first damage, each where it lies, sorted
  // by offset: with checksums every mismatch; always a name that is no
  // record name, a second record of the same path, a plain header whose
  // bytes 80-87 are not NUL.
  std::vector<ChecksumFault> checksumFaults;
  // A volume set: volume 1 announces it; volumes lists every volume read
  // (volume 1 first), volumeFaults the volumes missing, wrong or damaged,
  // each "FILE: what".
  bool isSet = false;
  uint32_t setIdentity = 0;
  uint16_t setVolumes = 1, setDisks = 1;
  std::string setBaseName;
  std::vector<WalkedVolume> volumes;
  std::vector<std::string> volumeFaults;
  // True when the installer is sound: no damage, and with checksums no fault.
  bool Sound() const { return !damaged && checksumFaults.empty() && volumeFaults.empty(); }
};

}  // namespace vexapack

#endif
