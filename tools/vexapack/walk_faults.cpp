/*
 * Records what a walk finds wrong and turns it into printed lines. Damage fills one slot in Walked
 * and Fault appends to a list, both with offsets in the joined stream; the text functions supply
 * the words for the format's fault codes. Offsets become a file and a place in it when the lines
 * are made, in Located, so the volumes must be listed in w by then.
 */
#include "tools/vexapack/walk_faults.h"

#include "format/payload_format.h"
#include "tools/common/shown_text.h"

namespace vexapack {

// Overwrites any damage recorded before, so the slot holds the first one just as long as the
// reader stops on the false returned here.
bool Damage(Walked* w, size_t offset, const std::string& what) {
  w->damaged = true;
  w->damageOffset = offset;
  w->damage = what;
  return false;
}

void Fault(Walked* w, size_t offset, const std::string& what) { w->checksumFaults.push_back({offset, what}); }

// Takes four bits at a time from the top, which keeps leading zeros: Hex(0x1A2, 4) shifts by 12,
// 8, 4 and 0 and gives "01A2". Bits above the digits asked for are dropped; digits may be at most
// 8, as v has 32 bits.
std::string Hex(uint32_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 15];
  return s;
}

namespace {

std::string Hex16(uint16_t v) { return "0x" + Hex(v, 4); }

}  // namespace

std::string Stored(uint32_t stored, uint32_t computed) {
  return "stored " + Hex(stored, 8) + ", computed " + Hex(computed, 8);
}

// For kBadMagic the words read must already be in w, as ReadMzPart sees to. kNone leaves the
// switch and gives an empty text, as in the other functions of this kind below.
std::string PayloadFaultText(PayloadFault fault, size_t limit, const Walked& w) {
  switch (fault) {
    case PayloadFault::kNone: break;
    case PayloadFault::kNotMz: return "not an MZ program";
    case PayloadFault::kRelocationsInside: return "the relocation table lies inside the fixed MZ header";
    case PayloadFault::kNoRoom:
      return "no installer payload: the payload area ends at " + std::to_string(limit) +
             ", before an install header fits";
    case PayloadFault::kBadMagic:
      return "no installer payload: bad magic words " + Hex16(w.magic1) + " " + Hex16(w.magic2) +
             " (an installer has " + Hex16(kMagic1) + " " + Hex16(kMagic2) + ")";
  }
  return "";
}

std::string RecordFaultText(RecordFault fault, const std::string& name, int32_t size, const std::string& path) {
  switch (fault) {
    case RecordFault::kNone: break;
    case RecordFault::kNameWithoutNul: return "the name has no NUL within its 13 bytes";
    case RecordFault::kNameNotDos: return "the name \"" + name + "\" is not an upper-case DOS 8.3 name";
    case RecordFault::kNegativeSize: return "the size of " + name + " is negative";
    case RecordFault::kFolderSize: return "the folder record's size " + std::to_string(size) + " is not 1 to 64";
    case RecordFault::kFolderPath:
      return "the folder path \"" + path + "\" is not a path of 8.3 names below the destination";
  }
  return "";
}

// The damaged tag's text uses none of the numbers, so ReadHeaders passes zeros with it. For a
// length past the area, offset 512 and length 1000 give an end at 1512, shown beside limit.
std::string AnnouncementFaultText(AnnouncementFault fault, uint32_t length, size_t payloadOffset, size_t limit) {
  switch (fault) {
    case AnnouncementFault::kNone: break;
    case AnnouncementFault::kTooShort:
      return "the announced payload length " + std::to_string(length) +
             " leaves no room for the header and a terminator";
    case AnnouncementFault::kPastArea:
      return "the announced payload length " + std::to_string(length) + " ends at offset " +
             std::to_string(payloadOffset + length) + ", past the end of the payload area at " + std::to_string(limit);
    case AnnouncementFault::kDamagedTag:
      return "the checksum announcement is damaged: header bytes 80-87 hold neither \"VXC1\" and a length nor NUL";
  }
  return "";
}

std::string SetFaultText(SetFault fault, const VolumeSet& set, uint32_t length) {
  switch (fault) {
    case SetFault::kNone: break;
    case SetFault::kVolumeCount:
      return std::to_string(set.volumes) + " volumes (a set has 2 to " + std::to_string(kMaxVolumes) + ")";
    case SetFault::kDiskCount:
      return std::to_string(set.disks) + " disks for " + std::to_string(set.volumes) +
             " volumes (1 to the count of volumes)";
    case SetFault::kBaseName:
      return "the volumes' base name \"" + std::string(set.baseName) + "\" is not a DOS name of 1 to 8 characters";
    case SetFault::kFirstVolume:
      return "volume 1 of " + std::to_string(set.firstBytes) + " bytes holds less than the install header";
    case SetFault::kLength:
      return "the announced payload length " + std::to_string(length) + " and a file table of at most " +
             std::to_string(kMaxFileTableBytes) + " bytes leave less than volume 1's " +
             std::to_string(set.firstBytes) + " bytes and one byte for each of " + std::to_string(set.volumes - 1) +
             " further volumes";
  }
  return "";
}

namespace {

// "FILE: offset N" for an offset of the walk: in a set, the volume whose
// bytes hold it (the end of the stream counts to the last volume).
std::string Located(const std::string& path, const Walked& walked, size_t offset) {
  // Runs from the last volume down to index 1, so the first start at or below offset is the volume
  // that holds it. With joinedStart 5000 and fileStart 16, offset 5100 becomes 116 in that
  // volume's file. Offsets in volume 1, or without a set, fall through unchanged, since the joined
  // stream counts from volume 1's byte 0.
  for (size_t i = walked.volumes.size(); i-- > 1;) {
    const WalkedVolume& v = walked.volumes[i];
    if (offset >= v.joinedStart)
      return v.file + ": offset " + std::to_string(offset - v.joinedStart + v.fileStart);
  }
  return path + ": offset " + std::to_string(offset);
}

}  // namespace

std::string DamageLine(const std::string& path, const Walked& walked) {
  return shown_text::Shown(Located(path, walked, walked.damageOffset) + ": " + walked.damage);
}

// Volume faults already begin with their file and are not located again. The result is empty
// exactly when walked.Sound() is true.
std::vector<std::string> FaultLines(const std::string& path, const Walked& walked) {
  std::vector<std::string> lines;
  for (const std::string& fault : walked.volumeFaults) lines.push_back(shown_text::Shown(fault));
  if (walked.damaged) lines.push_back(DamageLine(path, walked));
  for (const ChecksumFault& f : walked.checksumFaults)
    lines.push_back(shown_text::Shown(Located(path, walked, f.offset) + ": " + f.what));
  return lines;
}

}  // namespace vexapack
