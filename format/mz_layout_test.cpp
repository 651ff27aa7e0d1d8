// The MZ fields that place the payload and the load image, and the checks
// of a file's header.
#include "format/mz_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ReadMzLayout computes without judging: the first row puts the payload at 62 + 4 = 66, past its
// header's end at 64, and is still read. Its image ends at 2 x 512 + 16 = 1040. The last row takes
// the fields to their maximum, where the sums no longer fit 16 bits.
TEST(MzLayout, MzLayoutFromTheFixedHeader) {
  struct Case {
    uint16_t lastPage, pages, relocations, paragraphs, relocationOffset;
    uint32_t payloadOffset, headerBytes, imageEnd;
  } cases[] = {
      {0x10, 3, 1, 4, 62, 66, 64, 1040},
      {0, 3, 0, 2, 0x1C, 28, 32, 1536},  // a last page of 0 is a whole page
      {100, 0, 0, 2, 0x1C, 28, 32, 0},   // no pages, no image
      {0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFu + 4u * 0xFFFF, kMaxHeaderEnd, 0xFFFFu * 512},
  };
  for (const Case& c : cases) {
    Bytes fixed(kMzHeaderSize, 0);
    fixed[0] = 'M';
    fixed[1] = 'Z';
    PutLe16(&fixed[kMzLastPageBytes], c.lastPage);
    PutLe16(&fixed[kMzPages], c.pages);
    PutLe16(&fixed[kMzRelocationCount], c.relocations);
    PutLe16(&fixed[kMzHeaderParagraphs], c.paragraphs);
    PutLe16(&fixed[kMzMinAlloc], 7);
    PutLe16(&fixed[kMzRelocationOffset], c.relocationOffset);
    MzLayout m = ReadMzLayout(fixed.data());
    EXPECT_EQ(m.payloadOffset, c.payloadOffset);
    EXPECT_EQ(m.headerBytes, c.headerBytes);
    EXPECT_EQ(m.imageEnd, c.imageEnd);
    EXPECT_EQ(m.minAlloc, 7);
    EXPECT_TRUE(IsMzSignature(fixed.data()));
  }
  // Two bytes are enough here, as the signature test reads no further.
  Bytes zm = {'Z', 'M'};
  EXPECT_FALSE(IsMzSignature(zm.data()));
  EXPECT_TRUE(IsMzSignature(zm.data(), true));
}

// The page count rounds up while the last page holds the remainder, so 513 becomes 2 pages with 1
// byte in the last, and 512 becomes 1 page with 0, meaning full. Reading the fields back must give
// the same end.
TEST(MzLayout, FileEndAsPageCounts) {
  struct Case {
    uint32_t end;
    uint16_t lastPage, pages;
  } cases[] = {{1, 1, 1}, {511, 511, 1}, {512, 0, 1}, {513, 1, 2}, {1048560, 496, 2048}};
  for (const Case& c : cases) {
    Bytes fixed(kMzHeaderSize, 0);
    PutMzFileEnd(fixed.data(), c.end);
    EXPECT_EQ(Le16(&fixed[kMzLastPageBytes]), c.lastPage) << c.end;
    EXPECT_EQ(Le16(&fixed[kMzPages]), c.pages) << c.end;
    EXPECT_EQ(ReadMzLayout(fixed.data()).imageEnd, c.end);
  }
}

// A header that places everything inside the file passes; each way out of
// it is named.
TEST(MzLayout, CheckedAgainstTheFileItDescribes) {
  // 64 bytes in all: a header of 2 x 16 = 32 bytes, an empty relocation table at 28, and a load
  // image that ends exactly at the file's end. Each row below changes this one header or its size.
  Bytes good(64, 0);
  good[0] = 'M';
  good[1] = 'Z';
  PutLe16(&good[kMzHeaderParagraphs], 2);
  PutLe16(&good[kMzRelocationOffset], kMzHeaderSize);
  PutMzFileEnd(good.data(), 64);
  // The values step just far enough: 5 paragraphs put the header's end at 80, and 2 pages put the
  // image's end at 512 + 64 = 576, both beyond 64.
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
    size_t size;
    MzFault fault;
  } cases[] = {
      {"sound", 0, 'M', 64, MzFault::kNone},
      {"ZM", 0, 'Z', 64, MzFault::kNotMz},
      {"shorter than the fixed header", 0, 'M', 27, MzFault::kNotMz},
      {"relocations over the fixed header", kMzRelocationCount, 1, 64, MzFault::kRelocationsInside},
      {"header past the end", kMzHeaderParagraphs, 5, 64, MzFault::kPastFileEnd},
      {"image past the end", kMzPages, 2, 64, MzFault::kPastFileEnd},
      {"file cut inside the image", 0, 'M', 63, MzFault::kPastFileEnd},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    // Offset 0 stands for the first signature byte alone; a 16-bit write there would also
    // overwrite the 'Z'.
    if (c.at == 0) b[0] = static_cast<uint8_t>(c.value);
    else PutLe16(&b[c.at], c.value);
    // One relocation at offset 28 would end at 32, just inside the header, and pass. Moving the
    // table to 2 makes it overlap the fixed header.
    if (c.at == kMzRelocationCount) PutLe16(&b[kMzRelocationOffset], 2);
    // The cut comes last, so the fields are written while the buffer still has its 64 bytes.
    b.resize(c.size);
    MzLayout layout;
    EXPECT_EQ(CheckMzLayout(b.data(), static_cast<uint32_t>(b.size()), &layout), c.fault) << c.what;
  }
}

}  // namespace
