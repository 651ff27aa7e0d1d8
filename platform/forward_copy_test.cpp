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

// A string that ends on its own first byte, against the byte-by-byte copy:
// distances below, at and above one 16-byte piece and several pieces,
// with room behind it, ending at limit, and one byte short of limit, where
// nothing is written and to stays.
TEST(ForwardCopy, RepeatsAStringThatEndsOnItsOwnFirstByte) {
  struct Case {
    uint16_t apart;
    int limitRoom;  // bytes between the string's end and limit; -1: the string does not fit
  } cases[] = {{1, 40}, {2, 40}, {3, 0}, {15, 40}, {16, 40}, {17, 40}, {31, 40}, {32, 40},
               {33, 5}, {100, 40}, {100, 0}, {181, 40}, {1, -1}, {2, -1}, {40, -1}};
  for (const Case& c : cases) {
    const uint16_t from = 7, to = static_cast<uint16_t>(from + c.apart), n = static_cast<uint16_t>(c.apart + 1);
    const size_t limit = static_cast<size_t>(to + n + c.limitRoom);
    std::vector<uint8_t> buffer(limit + 40u), expected;
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13 + 5);
    expected = buffer;
    const bool fits = c.limitRoom >= 0;
    if (fits)
      for (uint16_t i = 0; i < n; ++i) expected[to + i] = expected[from + i];
    uint8_t* at = buffer.data() + to;
    EXPECT_EQ(CopyRepeating(&at, buffer.data() + from, buffer.data() + limit), fits) << c.apart;
    EXPECT_EQ(at, buffer.data() + to + (fits ? n : 0)) << c.apart;
    for (size_t i = 0; i < buffer.size(); ++i) {
      if (fits && i >= to + n && i < limit) continue;
      ASSERT_EQ(buffer[i], expected[i]) << "apart " << c.apart << " room " << c.limitRoom << " at " << i;
    }
  }
}

}  // namespace
