#include "tools/vexapack/volume_join.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "format/volume_format.h"
#include "host_common/os/os.h"
#include "tools/vexapack/walk_faults.h"

namespace vexapack {
namespace {

// Each further volume's CRC-32 against its header's; index is its place in
// Walked::volumes.
struct VolumeCheck {
  std::string name;
  size_t index = 0;
  size_t start = 0;
  uint32_t bytes = 0, stored = 0;
};

size_t VolumeBytes(const VolumeInput& in) { return in.fd >= 0 ? in.fileBytes : in.bytes.size(); }

// The volume's first bytes, kVolumeHeaderSize of them or all it has when
// it is shorter, into header; false when they cannot be read.
bool ReadVolumeStart(const VolumeInput& in, uint8_t* header, size_t n) {
  if (in.fd < 0) return std::memcpy(header, in.bytes.data(), n), true;
  return os::ReadAt(in.fd, header, n, 0) == static_cast<int64_t>(n);
}

// True when the n bytes at p begin a volume header of the set of identity:
// as many of "VXV1" and the identity as n holds.
bool BeginsVolumeOf(const uint8_t* p, size_t n, uint32_t identity) {
  uint8_t expect[kVolumeNumber];
  std::memcpy(expect, kVolumeTag, 4);
  PutLe32(expect + kVolumeIdentity, identity);
  return std::memcmp(p, expect, std::min<size_t>(n, kVolumeNumber)) == 0;
}

// The fault of a further volume that does not belong where it stands, or
// "" when it does (its CRC-32 aside, checked by the caller).
std::string VolumeMismatch(const Walked& w, uint16_t number, const VolumeInput& in, VolumeHeader* h) {
  if (!in.found) return "missing: volume " + std::to_string(number) + " of " + std::to_string(w.setVolumes) +
                        (in.why.empty() ? "" : " (" + in.why + ")");
  uint8_t header[kVolumeHeaderSize];
  size_t n = std::min<size_t>(VolumeBytes(in), kVolumeHeaderSize);
  if (!ReadVolumeStart(in, header, n)) return std::string("cannot be read: ") + std::strerror(errno);
  // A volume of this set that ends inside its header was cut short, not
  // taken from another product.
  if (n < kVolumeHeaderSize && n > 0 && BeginsVolumeOf(header, n, w.setIdentity))
    return "is cut short: it holds " + std::to_string(n) + " bytes, fewer than its " +
           std::to_string(kVolumeHeaderSize) + "-byte volume header";
  VolumeFault fault = n < kVolumeHeaderSize ? VolumeFault::kNoHeader : CheckVolumeHeader(header, w.setIdentity, number, h);
  if (fault == VolumeFault::kNoHeader) return "is not a volume of an installer (no volume header)";
  if (fault == VolumeFault::kOtherSet)
    return "belongs to another set or version (identity " + Hex(h->identity, 8) + "; volume 1's is " +
           Hex(w.setIdentity, 8) + ")";
  if (fault == VolumeFault::kOtherVolume)
    return "is volume " + std::to_string(h->number) + ", not volume " + std::to_string(number) + " of the set";
  if (fault == VolumeFault::kEmpty) return "holds no payload byte (its header's count is 0)";
  // Fewer bytes than the header counts: a volume cut short, whose bytes
  // the caller still joins.
  if (h->bytes < VolumeBytes(in) - kVolumeHeaderSize)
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
      // The walk's thread reads no volume's crcHeld before this ends.
      w->volumes[c.index].crcHeld = !crc.error && crc.crc == c.stored;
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
    // A volume cut short gives the bytes it has, and ends the stream.
    size_t start = stream->size(), present = std::min<size_t>(h.bytes, VolumeBytes(in) - kVolumeHeaderSize);
    if (in.fd >= 0)
      stream->AddFile(in.fd, kVolumeHeaderSize, present);
    else
      stream->AddMemory(in.bytes.data() + kVolumeHeaderSize, present);
    w->volumes.push_back(WalkedVolume{name, number, h.disk, start, kVolumeHeaderSize, present});
    if (present < h.bytes)
      return CheckVolumeCrcs(*stream, launch, std::move(checks),
                             name + ": is cut short: it holds " + std::to_string(present) + " of the " +
                                 std::to_string(h.bytes) + " payload bytes its header counts",
                             w);
    checks.push_back(VolumeCheck{name, w->volumes.size() - 1, start, h.bytes, h.crc});
  }
  return CheckVolumeCrcs(*stream, launch, std::move(checks), "", w);
}

}  // namespace vexapack
