// The MZ program around an installer's payload: the fixed header's fields,
// the layout they describe, and the checks a file must pass before its
// payload area is read. For the installer, the writer in pack/, the stub's
// maker, the tools and the DOS program loader.
#ifndef VEXA_FORMAT_MZ_LAYOUT_H
#define VEXA_FORMAT_MZ_LAYOUT_H

#include <stdint.h>

#include "format/little_endian.h"

// The fields of the fixed MZ header (byte offsets), as far as the format,
// the stub's maker and the DOS program loader use them.
enum {
  kMzSignature = 0,         // "MZ"
  kMzLastPageBytes = 2,     // bytes used in the last 512-byte page; 0: all
  kMzPages = 4,             // 512-byte pages of header and load image
  kMzRelocationCount = 6,
  kMzHeaderParagraphs = 8,
  kMzMinAlloc = 10,         // paragraphs needed beyond the load image
  kMzMaxAlloc = 12,
  kMzInitialSs = 14,
  kMzInitialSp = 16,
  kMzInitialIp = 20,
  kMzInitialCs = 22,
  kMzRelocationOffset = 24,
  kMzHeaderSize = 28,
  kMzPageSize = 512,
  kParagraphSize = 16,
};

// The fixed MZ header's fields that place the payload and the load image.
struct MzLayout {
  uint16_t relocationCount;
  uint16_t relocationOffset;
  uint16_t headerParagraphs;
  uint16_t minAlloc;
  uint32_t payloadOffset;  // P = relocation offset + 4 x relocation count
  uint32_t headerBytes;    // header paragraphs x 16: where the payload area ends
  uint32_t imageEnd;       // end of the load image by the page counts; 0 with no pages
};

// True when the first two bytes are "MZ" (DOS also loads "ZM").
inline bool IsMzSignature(const uint8_t* fixed, bool orZm = false) {
  return (fixed[0] == 'M' && fixed[1] == 'Z') || (orZm && fixed[0] == 'Z' && fixed[1] == 'M');
}

// The layout that the 28 bytes at fixed describe, unchecked.
inline MzLayout ReadMzLayout(const uint8_t* fixed) {
  MzLayout m;
  m.relocationCount = Le16(fixed + kMzRelocationCount);
  m.relocationOffset = Le16(fixed + kMzRelocationOffset);
  m.headerParagraphs = Le16(fixed + kMzHeaderParagraphs);
  m.minAlloc = Le16(fixed + kMzMinAlloc);
  m.payloadOffset = m.relocationOffset + 4ul * m.relocationCount;
  m.headerBytes = static_cast<uint32_t>(m.headerParagraphs) * kParagraphSize;
  uint32_t pages = Le16(fixed + kMzPages), lastPage = Le16(fixed + kMzLastPageBytes);
  m.imageEnd = pages == 0 ? 0 : (pages - 1ul) * kMzPageSize + (lastPage == 0 ? uint32_t{kMzPageSize} : lastPage);
  return m;
}

// Sets the page counts for a file whose header and load image end at end.
inline void PutMzFileEnd(uint8_t* fixed, uint32_t end) {
  PutLe16(fixed + kMzLastPageBytes, static_cast<uint16_t>(end % kMzPageSize));
  PutLe16(fixed + kMzPages, static_cast<uint16_t>((end + kMzPageSize - 1) / kMzPageSize));
}

// The largest header an MZ file can have: 65,535 paragraphs. The payload
// ends at or before this byte.
const uint32_t kMaxHeaderEnd = 0xFFFFul * kParagraphSize;  // 1,048,560

// What keeps a file from being an MZ program whose fields lie inside it.
enum class MzFault : int16_t {
  kNone,
  kNotMz,              // shorter than the fixed header, or no "MZ"
  kRelocationsInside,  // a relocation table that overlaps the fixed header
  kPastFileEnd,        // the header or the load image runs past the file's end
};

// Reads the fixed header of the fileBytes bytes at file into *layout and
// checks that the relocation table, the header and the load image lie
// inside the file. *layout is filled whenever the fixed header is there.
inline MzFault CheckMzLayout(const uint8_t* file, uint32_t fileBytes, MzLayout* layout) {
  if (fileBytes < kMzHeaderSize || !IsMzSignature(file)) return MzFault::kNotMz;
  *layout = ReadMzLayout(file);
  if (layout->relocationCount > 0 && layout->relocationOffset < kMzHeaderSize) return MzFault::kRelocationsInside;
  if (layout->payloadOffset > layout->headerBytes || layout->headerBytes > fileBytes ||
      layout->imageEnd < layout->headerBytes || layout->imageEnd > fileBytes)
    return MzFault::kPastFileEnd;
  return MzFault::kNone;
}

#endif
