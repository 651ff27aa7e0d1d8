/*
 * Cuts one fuzz input into volumes at its tags, writes them out as an installer and the files
 * beside it, and rebuilds in memory the payload they carry. Naming and joining share one check of
 * volume 1's announcement: a set that fails it still gets its files, under a default name, but no
 * joined stream.
 */
#include "tests/fuzz/fuzz_volumes.h"

#include <algorithm>
#include <fstream>

#include "format/payload_rules.h"
#include "format/volume_format.h"

namespace fuzz {
namespace {

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The plausible set volume 1 announces, if any.
bool PlausibleSet(const Bytes& first, MzLayout* mz, VolumeSet* set) {
  if (FindPayload(first.data(), static_cast<uint32_t>(first.size()), mz) != PayloadFault::kNone) return false;
  SetFault fault;
  return ReadVolumeSet(first.data() + mz->payloadOffset, set, &fault) && fault == SetFault::kNone;
}

}  // namespace

InputVolumes SplitVolumes(const uint8_t* data, size_t size) {
  InputVolumes v;
  const uint8_t* end = data + size;
  // The search starts behind the MZ header, or at the end of a shorter input, so a tag inside the
  // header cuts nothing.
  const uint8_t* from = data + std::min<size_t>(size, kMzHeaderSize);
  const uint8_t* cut = std::search(from, end, kVolumeTag, kVolumeTag + 4);
  v.first.assign(data, cut);
  while (cut != end) {
    // Stepping over the tag just found keeps the search from returning it again without end.
    const uint8_t* next = std::search(cut + 4, end, kVolumeTag, kVolumeTag + 4);
    v.further.emplace_back(cut, next);
    cut = next;
  }
  return v;
}

std::vector<std::string> WriteVolumes(const InputVolumes& volumes, const std::string& installerPath) {
  Write(installerPath, volumes.first);
  MzLayout mz;
  VolumeSet set;
  std::string base = PlausibleSet(volumes.first, &mz, &set) ? set.baseName : "INSTALL";
  std::string dir = installerPath.substr(0, installerPath.rfind('/') + 1);
  std::vector<std::string> paths;
  for (size_t i = 0; i < volumes.further.size() && i + 2 <= kMaxVolumes; ++i) {
    char name[16];
    VolumeFileName(base.c_str(), static_cast<uint16_t>(i + 2), name);
    paths.push_back(dir + name);
    Write(paths.back(), volumes.further[i]);
  }
  return paths;
}

bool JoinedStream(const InputVolumes& volumes, Bytes* stream) {
  MzLayout mz;
  VolumeSet set;
  if (!PlausibleSet(volumes.first, &mz, &set)) return false;
  // The announced count is cut to what the file holds: with the payload at 1000, a count of 500
  // and a file of 1200 bytes, 200 bytes are taken.
  size_t firstEnd = std::min<size_t>(volumes.first.size(), size_t{mz.payloadOffset} + set.firstBytes);
  stream->assign(volumes.first.begin() + mz.payloadOffset, volumes.first.begin() + static_cast<long>(firstEnd));
  for (const Bytes& v : volumes.further) {
    VolumeHeader h;
    if (v.size() < kVolumeHeaderSize || !ReadVolumeHeader(v.data(), &h)) break;
    size_t held = std::min<size_t>(v.size() - kVolumeHeaderSize, h.bytes);
    stream->insert(stream->end(), v.begin() + kVolumeHeaderSize, v.begin() + static_cast<long>(kVolumeHeaderSize + held));
    // A short volume gives what it has and ends the stream, which still counts as joined.
    if (held < h.bytes) break;
  }
  return true;
}

}  // namespace fuzz
