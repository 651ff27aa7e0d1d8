#include "tools/vexapack/volume_join.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "format/volume_format.h"
#include "tools/vexapack/walk_faults.h"

namespace vexapack {
namespace {

// Each further volume's CRC-32 against its header's.
struct VolumeCheck {
  std::string name;
  size_t start = 0;
  uint32_t bytes = 0, stored = 0;
};

size_t VolumeBytes(const VolumeInput& in) { return in.fd >= 0 ? in.fileBytes : in.bytes.size(); }

// The volume's first kVolumeHeaderSize bytes into header; false when it is
// shorter or they cannot be read.
bool ReadVolumeStart(const VolumeInput& in, uint8_t* header) {
  if (VolumeBytes(in) < kVolumeHeaderSize) return false;
  if (in.fd < 0) return std::memcpy(header, in.bytes.data(), kVolumeHeaderSize), true;
  return pread(in.fd, header, kVolumeHeaderSize, 0) == static_cast<ssize_t>(kVolumeHeaderSize);
}

// The fault of a further volume that does not belong where it stands, or
// "" when it does (its CRC-32 aside, checked by the caller).
std::string VolumeMismatch(const Walked& w, uint16_t number, const VolumeInput& in, VolumeHeader* h) {
  if (!in.found) return "missing: volume " + std::to_string(number) + " of " + std::to_string(w.setVolumes) +
                        (in.why.empty() ? "" : " (" + in.why + ")");
  uint8_t header[kVolumeHeaderSize];
  if (!ReadVolumeStart(in, header) || !ReadVolumeHeader(header, h))
    return "is not a volume of an installer (no volume header)";
  if (h->identity != w.setIdentity)
    return "belongs to another set or version (identity " + Hex(h->identity, 8) + "; volume 1's is " +
           Hex(w.setIdentity, 8) + ")";
  if (h->number != number)
    return "is volume " + std::to_string(h->number) + ", not volume " + std::to_string(number) + " of the set";
  if (h->bytes != VolumeBytes(in) - kVolumeHeaderSize)
    return "holds " + std::to_string(VolumeBytes(in) - kVolumeHeaderSize) +
           " payload bytes behind its header, which says " + std::to_string(h->bytes);
  return "";
}

// Sets the volume faults: each volume's CRC-32 that does not match, in
// order, then mismatch when it is not "".
std::future<void> CheckVolumeCrcs(const JoinedStream& stream, std::launch launch, std::vector<VolumeCheck> checks,
                                  std::string mismatch, Walked* w) {
  return std::async(launch, [reader = stream.Reader(), checks = std::move(checks),
                             mismatch = std::move(mismatch), w]() mutable {
    std::vector<std::string> faults;
    for (const VolumeCheck& c : checks) {
      StreamCrc crc = CrcOfRange(&reader, c.start, c.start + c.bytes);
      if (crc.error)
        faults.push_back(c.name + ": cannot be read: " + std::strerror(crc.error));
      else if (crc.crc != c.stored)
        faults.push_back(c.name + ": offset " + std::to_string(kVolumeCrc) +
                         ": the volume's CRC-32 does not match: " + Stored(c.stored, crc.crc));
    }
    if (!mismatch.empty()) faults.push_back(mismatch);
    // Volume faults come from here only: the walk's thread leaves them be.
    w->volumeFaults = std::move(faults);
  });
}

}  // namespace

std::future<void> JoinVolumes(const std::vector<VolumeInput>& further, std::launch launch, JoinedStream* stream,
                              Walked* w) {
  static const VolumeInput kMissing;
  std::vector<VolumeCheck> checks;
  for (uint16_t number = 2; number <= w->setVolumes; ++number) {
    size_t i = number - 2u;
    const VolumeInput& in = i < further.size() ? further[i] : kMissing;
    std::string name = in.file.empty() ? "volume " + std::to_string(number) : in.file;
    VolumeHeader h = {};
    std::string fault = VolumeMismatch(*w, number, in, &h);
    if (!fault.empty()) return CheckVolumeCrcs(*stream, launch, std::move(checks), name + ": " + fault, w);
    size_t start = stream->size();
    if (in.fd >= 0)
      stream->AddFile(in.fd, kVolumeHeaderSize, h.bytes);
    else
      stream->AddMemory(in.bytes.data() + kVolumeHeaderSize, h.bytes);
    checks.push_back(VolumeCheck{name, start, h.bytes, h.crc});
    w->volumes.push_back(WalkedVolume{name, number, h.disk, start, kVolumeHeaderSize, h.bytes});
  }
  return CheckVolumeCrcs(*stream, launch, std::move(checks), "", w);
}

}  // namespace vexapack
