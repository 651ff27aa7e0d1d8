#include "tools/vexapack/payload_limits.h"

#include <gtest/gtest.h>

namespace {

using vexapack::PayloadLimitFault;

// The figures of products at and past what the fields hold: the stream's
// end at byte 4 GB less one, 65535 file records with checksums.
TEST(PayloadLimitFault, TheStreamEndsWithin32BitsAndTheTerminatorCountsTheFiles) {
  const uint64_t kEnd = 0xFFFFFFFFull;
  struct Case {
    uint64_t offset, bytes, files;
    bool checksums, least;
    const char* says;  // "" when it fits
  } cases[] = {
      {28, 1000, 3, true, false, ""},
      {28, kEnd - 27, 3, true, false, ""},  // the last byte at 4 GB less one
      {28, kEnd - 26, 3, true, false,
       "the payload would end at byte 4294967296, past byte 4294967295 (4 GB less one), the most the format's "
       "32-bit length and offsets reach; no installer or volume set holds it"},
      // Three files of 1.5 GB, stored.
      {28, 3ull * 1610612736 + 200, 3, true, false, "the payload would end at byte 4831838435, past byte"},
      {0, 3ull * 1610612736 + 200, 3, true, true, "the payload would take at least 4831838408 bytes, past the "
                                                    "4294967295"},
      {28, 1000, 65535, true, false, ""},
      {28, 1000, 65536, true, false,
       "the product has 65536 files; the terminator counts at most 65535 file records"},
      {28, 1000, 65536, false, false, ""},  // the plain format counts no files
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.bytes) + " " + std::to_string(c.files));
    std::string fault = PayloadLimitFault(c.offset, c.bytes, c.files, c.checksums, c.least);
    if (*c.says == '\0')
      EXPECT_EQ(fault, "");
    else
      EXPECT_EQ(fault.find(c.says), 0u) << fault;
  }
  EXPECT_EQ(vexapack::PayloadOverhead(3, 30, true), 88u + 3 * 22 + 30 + 22 + 3 * 4);
  EXPECT_EQ(vexapack::PayloadOverhead(3, 0, false), 88u + 3 * 22 + 22);
}

}  // namespace
