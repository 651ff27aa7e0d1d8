#include "tools/vexapack/walk_headers.h"

#include <algorithm>
#include <string>

#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "format/volume_format.h"
#include "tools/vexapack/walk_faults.h"

namespace vexapack {
namespace {

// The MZ header and where it places the install header; false after the
// damage when it places none.
bool ReadMzPart(const uint8_t* head, size_t headBytes, size_t fileBytes, size_t* limit, Walked* w) {
  MzLayout mz{};
  // Whether the install header fits is the same question for the head as
  // for the file: the head ends behind it, or where the file ends.
  PayloadFault fault = FindPayload(head, static_cast<uint32_t>(headBytes), &mz);
  w->relocationCount = mz.relocationCount;
  w->headerBytes = mz.headerBytes;
  w->payloadOffset = mz.payloadOffset;
  *limit = PayloadAreaEnd(mz, static_cast<uint32_t>(fileBytes));
  size_t at = w->payloadOffset;
  if (fault == PayloadFault::kBadMagic) {
    w->magic1 = Le16(head + at + kHeaderMagic1);
    w->magic2 = Le16(head + at + kHeaderMagic2);
  }
  if (fault == PayloadFault::kNone) return true;
  size_t faultAt = fault == PayloadFault::kNotMz               ? 0
                   : fault == PayloadFault::kRelocationsInside ? size_t{kMzRelocationOffset}
                                                               : at;
  return Damage(w, faultAt, PayloadFaultText(fault, *limit, *w));
}

// A set's announcement in the install header at p (offset at): volume 1's
// part of the stream, which *limit then ends.
bool ReadSetPart(const uint8_t* p, size_t at, size_t* limit, Walked* w) {
  VolumeSet set;
  SetFault setFault;
  if (!ReadVolumeSet(p, &set, &setFault)) return true;
  if (setFault != SetFault::kNone)
    return Damage(w, at + kSetAnnouncement, "the volume set's announcement is malformed: " +
                                                SetFaultText(setFault, set, w->announcedLength));
  if (set.firstBytes > *limit - at)
    return Damage(w, at + kSetFirstVolumeBytes, "volume 1 announces " + std::to_string(set.firstBytes) +
                                                    " payload bytes; its payload area ends at " +
                                                    std::to_string(*limit));
  w->isSet = true;
  w->setIdentity = set.identity;
  w->setVolumes = set.volumes;
  w->setDisks = set.disks;
  w->setBaseName = set.baseName;
  w->volumes.push_back(WalkedVolume{"", 1, 1, at, at, set.firstBytes});
  *limit = at + set.firstBytes;
  return true;
}

}  // namespace

bool ReadHeaders(const uint8_t* head, size_t headBytes, size_t fileBytes, size_t* limit, Walked* w) {
  if (!ReadMzPart(head, headBytes, fileBytes, limit, w)) return false;
  size_t at = w->payloadOffset;
  const uint8_t* p = head + at;
  InstallHeader header;
  ReadInstallHeader(p, &header);
  w->magic1 = header.magic1;
  w->magic2 = header.magic2;
  w->requiredKb = header.requiredKb;
  const uint8_t* dir = p + kHeaderDefaultDir;
  const uint8_t* nul = std::find(dir, dir + kDefaultDirSize, 0);
  if (nul == dir + kDefaultDirSize)
    return Damage(w, at + kHeaderDefaultDir, "the default directory has no NUL within its 80 bytes");
  w->defaultDir.assign(dir, nul);
  w->announced = ReadAnnouncement(p, &w->announcedLength);
  AnnouncementFault tail = CheckPlainTail(p);
  if (tail != AnnouncementFault::kNone) Fault(w, at + kHeaderAnnouncement, AnnouncementFaultText(tail, 0, 0, 0));
  return ReadSetPart(p, at, limit, w);
}

}  // namespace vexapack
