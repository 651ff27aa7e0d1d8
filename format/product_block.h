// The product texts block: 304 bytes of characters (CP437) in the
// installer's load image that name the product on every screen, found by
// its 8-byte signature. vexapack fills it in the stub, the host engine
// copies it from the installer file before a run. Every field is
// NUL-padded; a reader bounds each by its size, so a field without NUL is
// cut, never overrun.
//
//   offset  size  field
//        0     8  signature "VXPTEXT1"
//        8    48  product name, at most 47 characters
//       56    16  product version, at most 15 ("" leaves it out)
//       72    24  maker notice of the title bar, at most 23
//       96     1  count of notice lines: 0 the default notice, else 1..4
//       97   192  four notice lines of 48 bytes, at most 47 characters each
//      289    13  configuration program, an 8.3 name; "" for none
//      302     2  zero
#ifndef VEXA_FORMAT_PRODUCT_BLOCK_H
#define VEXA_FORMAT_PRODUCT_BLOCK_H

#include <stdint.h>

#include "format/mz_layout.h"

enum {
  kProductSignatureSize = 8,
  kProductNameSize = 48,
  kProductVersionSize = 16,
  kMakerSize = 24,
  kNoticeLines = 4,
  kNoticeLineSize = 48,
  kConfigProgramSize = 13,
  kProductTextsSize = 304,
};

struct ProductTexts {
  char signature[kProductSignatureSize];
  char product[kProductNameSize];
  char version[kProductVersionSize];
  char maker[kMakerSize];
  uint8_t noticeLines;
  char notice[kNoticeLines][kNoticeLineSize];
  char configProgram[kConfigProgramSize];
  uint8_t zero[2];
};
static_assert(sizeof(ProductTexts) == kProductTextsSize, "the block is 304 bytes without padding");

// The block's signature is compared here, in code, so that the installer's
// own image holds it once, in its block.
inline bool IsProductBlockSignature(const uint8_t* p) {
  const char* s = "VXPTEXT1";
  for (int16_t i = 0; i < kProductSignatureSize; ++i)
    if (p[i] != static_cast<uint8_t>(s[i])) return false;
  return true;
}

// The offset of the first block signature in the n bytes at bytes with
// the whole block among them; -1 when there is none.
inline int32_t FindProductBlockIn(const uint8_t* bytes, uint32_t n) {
  for (uint32_t at = 0; n >= kProductTextsSize && at <= n - kProductTextsSize; ++at)
    if (IsProductBlockSignature(bytes + at)) return static_cast<int32_t>(at);
  return -1;
}

// The offset of the first block signature at or after from in the load
// image of the MZ program of fileBytes bytes at file (from its header's end
// on: the payload, inside the header, is never searched), with the whole
// block inside the file; -1 when there is none or file is no MZ program.
inline int32_t FindProductBlock(const uint8_t* file, uint32_t fileBytes, uint32_t from) {
  if (fileBytes < kMzHeaderSize || !IsMzSignature(file)) return -1;
  uint32_t image = ReadMzLayout(file).headerBytes;
  uint32_t start = from > image ? from : image;
  if (start >= fileBytes) return -1;
  int32_t found = FindProductBlockIn(file + start, fileBytes - start);
  return found < 0 ? -1 : static_cast<int32_t>(start) + found;
}

#endif
