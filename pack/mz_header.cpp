/*
 * Checks a stub's MZ header and rebuilds the stub around a payload. WidenMzHeader relies on
 * ReadMzHeader for offsets that lie inside the stub, and touches out only once every check has
 * passed.
 */
#include "pack/mz_header.h"

#include "format/payload_format.h"

namespace pack {

bool ReadMzHeader(const std::vector<uint8_t>& exe, MzLayout* info, std::string* error) {
  // Indexed by the value of MzFault, so the order must follow that enum.
  static const char* const kWhy[] = {"", "not an MZ program", "the relocation table overlaps the MZ header",
                                     "the MZ header's fields point past the end of the file"};
  MzFault fault = CheckMzLayout(exe.data(), static_cast<uint32_t>(exe.size()), info);
  if (fault == MzFault::kNone) return true;
  *error = kWhy[static_cast<int16_t>(fault)];
  return false;
}

bool WidenMzHeader(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& payload,
                   std::vector<uint8_t>* out, std::string* error) {
  MzLayout info;
  if (!ReadMzHeader(stub, &info, error)) return false;
  if (info.payloadOffset < kMzHeaderSize) {
    *error = "the relocation table offset lies inside the fixed MZ header";
    return false;
  }
  uint32_t start = info.payloadOffset;
  uint64_t end = static_cast<uint64_t>(start) + payload.size();
  // Rounded up because the header's size is stored in paragraphs: an end of 1,070 gives 1,072.
  uint64_t header = (end + kParagraphSize - 1) / kParagraphSize * kParagraphSize;
  if (header > kMaxHeaderEnd) {
    // Counted from the payload's end, not from the rounded header, so one byte over is reported as
    // 1 and not as 16.
    uint64_t excess = end - kMaxHeaderEnd;
    *error = "the payload is " + std::to_string(excess) + (excess == 1 ? " byte" : " bytes") +
             " too large for the MZ header";
    return false;
  }
  out->assign(stub.begin(), stub.begin() + start);
  out->insert(out->end(), payload.begin(), payload.end());
  out->resize(header, 0);
  out->insert(out->end(), stub.begin() + info.headerBytes, stub.end());
  // Bytes behind the image are copied above but not counted here: the total covers only the header
  // and the image.
  uint32_t total = static_cast<uint32_t>(header) + (info.imageEnd - info.headerBytes);
  PutMzFileEnd(out->data(), total);
  PutLe16(out->data() + kMzHeaderParagraphs, static_cast<uint16_t>(header / kParagraphSize));
  return true;
}

}  // namespace pack
