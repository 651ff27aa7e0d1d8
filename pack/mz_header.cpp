#include "pack/mz_header.h"

#include "payload/payload_format.h"

namespace pack {

bool ReadMzHeader(const std::vector<uint8_t>& exe, MzInfo* info, std::string* error) {
  if (exe.size() < kMzHeaderSize || !IsMzSignature(exe.data())) {
    *error = "not an MZ program";
    return false;
  }
  *info = ReadMzLayout(exe.data());
  if (info->relocationCount > 0 && info->relocationOffset < kMzHeaderSize) {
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
  return p + kHeaderMagic2 + 2 <= exe.size() && HasPayloadMagic(exe.data() + p);
}

bool WidenMzHeader(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& payload,
                   std::vector<uint8_t>* out, std::string* error) {
  MzInfo info;
  if (!ReadMzHeader(stub, &info, error)) return false;
  if (info.payloadOffset < kMzHeaderSize) {
    *error = "the relocation table offset lies inside the fixed MZ header";
    return false;
  }
  uint32_t start = info.payloadOffset;
  uint64_t end = static_cast<uint64_t>(start) + payload.size();
  uint64_t header = (end + kParagraphSize - 1) / kParagraphSize * kParagraphSize;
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
  PutMzFileEnd(out->data(), total);
  PutLe16(out->data() + kMzHeaderParagraphs, static_cast<uint16_t>(header / kParagraphSize));
  return true;
}

}  // namespace pack
