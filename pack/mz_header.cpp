#include "pack/mz_header.h"

#include "payload/little_endian.h"

namespace pack {
namespace {

void Set16(std::vector<uint8_t>* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool ReadMzHeader(const std::vector<uint8_t>& exe, MzInfo* info, std::string* error) {
  if (exe.size() < 28 || exe[0] != 'M' || exe[1] != 'Z') {
    *error = "not an MZ program";
    return false;
  }
  const uint8_t* p = exe.data();
  uint16_t lastPage = Le16(p + 2), pages = Le16(p + 4);
  info->relocationCount = Le16(p + 6);
  info->headerParagraphs = Le16(p + 8);
  info->relocationOffset = Le16(p + 24);
  info->payloadOffset = info->relocationOffset + 4u * info->relocationCount;
  info->headerBytes = info->headerParagraphs * 16u;
  info->imageEnd = pages == 0 ? 0 : (pages - 1u) * 512u + (lastPage == 0 ? 512u : lastPage);
  if (info->relocationCount > 0 && info->relocationOffset < 28) {
    *error = "the relocation table overlaps the MZ header";
    return false;
  }
  if (info->payloadOffset > info->headerBytes || info->headerBytes > exe.size() ||
      info->imageEnd < info->headerBytes || info->imageEnd > exe.size()) {
    *error = "the MZ header's fields point past the end of the file";
    return false;
  }
  return true;
}

bool CarriesPayload(const std::vector<uint8_t>& exe, const MzInfo& info) {
  size_t p = info.payloadOffset;
  return p + 4 <= exe.size() && Le16(exe.data() + p) == 0x1959 && Le16(exe.data() + p + 2) == 0x6431;
}

bool WidenMzHeader(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& payload,
                   std::vector<uint8_t>* out, std::string* error) {
  MzInfo info;
  if (!ReadMzHeader(stub, &info, error)) return false;
  if (info.payloadOffset < 28) {
    *error = "the relocation table offset lies inside the fixed MZ header";
    return false;
  }
  uint32_t start = info.payloadOffset;
  uint64_t end = static_cast<uint64_t>(start) + payload.size();
  uint64_t header = (end + 15) / 16 * 16;
  if (header > kMaxHeaderBytes) {
    uint64_t excess = end - kMaxHeaderBytes;
    *error = "the payload is " + std::to_string(excess) + (excess == 1 ? " byte" : " bytes") +
             " too large for the MZ header";
    return false;
  }
  out->assign(stub.begin(), stub.begin() + start);
  out->insert(out->end(), payload.begin(), payload.end());
  out->resize(header, 0);
  out->insert(out->end(), stub.begin() + info.headerBytes, stub.end());
  uint32_t total = static_cast<uint32_t>(header) + (info.imageEnd - info.headerBytes);
  Set16(out, 2, static_cast<uint16_t>(total % 512));
  Set16(out, 4, static_cast<uint16_t>((total + 511) / 512));
  Set16(out, 8, static_cast<uint16_t>(header / 16));
  return true;
}

}  // namespace pack
