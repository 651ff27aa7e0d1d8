/*
 * Widens small stubs built by StubExe and checks three things: what moves and what stays, which
 * stubs are refused, and the exact payload size at which the header is full.
 */
#include "pack/mz_header.h"

#include <gtest/gtest.h>

#include "tests/test_machine.h"

namespace {

using testing_support::Bytes;
using testing_support::StubExe;

// The bytes before P are compared from 28 on, because widening rewrites size fields inside the
// fixed header.
TEST(MzHeader, WideningKeepsTheRelocationTableAndTheLoadImage) {
  Bytes stub = StubExe(2, 0x3E);
  MzLayout before;
  std::string error;
  ASSERT_TRUE(pack::ReadMzHeader(stub, &before, &error)) << error;
  Bytes payload(1000, 0x55);
  Bytes out;
  ASSERT_TRUE(pack::WidenMzHeader(stub, payload, &out, &error)) << error;
  MzLayout after;
  ASSERT_TRUE(pack::ReadMzHeader(out, &after, &error)) << error;
  EXPECT_EQ(after.relocationCount, 2);
  EXPECT_EQ(after.relocationOffset, 0x3E);
  EXPECT_EQ(after.payloadOffset, 0x3Eu + 8);
  // Two relocations of 4 bytes at 0x3E put P at 70, so the payload ends at 1,070 and the header at
  // 1,072.
  EXPECT_EQ(after.headerBytes % 16, 0u);
  EXPECT_GE(after.headerBytes, after.payloadOffset + 1000);
  // Everything before P, then the payload, then the image as it was.
  EXPECT_TRUE(std::equal(stub.begin() + 28, stub.begin() + before.payloadOffset, out.begin() + 28));
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.begin() + after.payloadOffset));
  EXPECT_TRUE(std::equal(stub.begin() + before.headerBytes, stub.end(), out.begin() + after.headerBytes));
  EXPECT_EQ(after.imageEnd - after.headerBytes, before.imageEnd - before.headerBytes);
  EXPECT_EQ(after.imageEnd, out.size());
}

TEST(MzHeader, RefusesWhatCannotCarryAPayload) {
  Bytes notMz = StubExe();
  notMz[0] = 'Z';
  Bytes tablePastHeader = StubExe();
  tablePastHeader[6] = 200;  // 200 relocations do not fit the header
  // The header fields still describe the whole stub, of which only 40 bytes are left.
  Bytes truncated = StubExe();
  truncated.resize(40);
  // No relocations at offset 10 put P at 10, inside the 28-byte fixed header.
  Bytes insideFixed = StubExe(0, 10);
  const Bytes* bad[] = {&notMz, &tablePastHeader, &truncated, &insideFixed};
  for (const Bytes* b : bad) {
    Bytes out;
    // Declared inside the loop, so that a message left by an earlier stub cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(pack::WidenMzHeader(*b, Bytes(10), &out, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(MzHeader, SaysByHowMuchAPayloadIsTooLarge) {
  Bytes stub = StubExe(1, 62);  // P = 66
  Bytes out;
  std::string error;
  // This payload ends exactly on kMaxHeaderEnd and still fits; the next one ends a byte past it.
  EXPECT_TRUE(pack::WidenMzHeader(stub, Bytes(kMaxHeaderEnd - 66), &out, &error)) << error;
  EXPECT_FALSE(pack::WidenMzHeader(stub, Bytes(kMaxHeaderEnd - 65), &out, &error));
  EXPECT_EQ(error, "the payload is 1 byte too large for the MZ header");
}

}  // namespace
