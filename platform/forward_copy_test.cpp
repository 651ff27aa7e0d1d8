#include "platform/forward_copy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The copy against a byte-by-byte forward copy: the bytes of [to, to + n)
// as that copy leaves them, nothing changed outside [to, limit), and to + n
// returned. The buffer ends 40 bytes behind limit so that a write past it
// would show.
TEST(ForwardCopy, CopiesInOrderAndStaysBeforeLimit) {
  struct Case {
    uint16_t from, to, n, limit;
  } cases[] = {
      {0, 100, 1, 101},      // one byte, no room behind it
      {0, 100, 50, 300},     // apart, room for whole steps
      {0, 100, 50, 150},     // apart, ending at limit
      {0, 100, 50, 170},     // apart, room for less than a step
      {10, 60, 50, 200},     // the source ends where the copy begins
      {99, 100, 40, 200},    // overlapping by all but one: a run of one byte
      {97, 100, 40, 200},    // a three-byte pattern repeated
      {68, 100, 64, 300},    // a step's length apart, overlapping
      {0, 1000, 4000, 5100}, // long
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(c.limit + 40u), expected;
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 3);
    expected = buffer;
    for (uint16_t i = 0; i < c.n; ++i) expected[c.to + i] = expected[c.from + i];
    uint8_t* end = CopyForward(buffer.data() + c.to, buffer.data() + c.from, c.n, buffer.data() + c.limit);
    EXPECT_EQ(end, buffer.data() + c.to + c.n) << c.from << " " << c.to;
    for (size_t i = 0; i < buffer.size(); ++i) {
      if (i >= c.to + c.n && i < c.limit) continue;
      ASSERT_EQ(buffer[i], expected[i]) << "from " << c.from << " to " << c.to << " n " << c.n << " at " << i;
    }
  }
}

}  // namespace
