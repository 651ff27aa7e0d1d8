// The installer's check: the sums over the payload as a reader hands it out,
// and the announced length against the installer file.
#include "payload/payload_check.h"

#include <gtest/gtest.h>

#include "pack/payload_writer.h"
#include "format/payload_format.h"

namespace {

using pack::Bytes;

pack::Payload TwoFiles(bool checksums) {
  pack::Payload p;
  pack::PayloadFile a, b;
  a.name = "A.TXT";
  a.data = Bytes(5000, 'a');
  b.name = "B.TXT";
  for (int i = 0; i < 3000; ++i) b.data.push_back(static_cast<uint8_t>(i * 7));
  b.compress = true;
  p.files = {a, b};
  p.checksums = checksums;
  return p;
}

// Hands out the payload's bytes before the terminator in pieces of step,
// header included, then asks about the terminator at terminatorAt.
bool Check(const Bytes& payload, size_t terminatorAt, uint16_t step) {
  PayloadCheck c;
  StartPayloadCheck(&c, payload.data());
  for (size_t at = 0; at < terminatorAt; at += step)
    SumPayloadBytes(&c, payload.data() + at, static_cast<uint16_t>(std::min<size_t>(step, terminatorAt - at)));
  return TerminatorMatches(&c, payload.data() + terminatorAt);
}

TEST(PayloadCheck, TheTerminatorMatchesOnlyASoundPayload) {
  pack::Layout l;
  Bytes sound = pack::EncodePayload(TwoFiles(true), &l);
  size_t t = l.terminatorOffset;
  struct Case {
    const char* what;
    size_t flip;
    bool matches;
  };
  const Case kCases[] = {
      {"sound", SIZE_MAX, true},
      {"header", 4, false},
      {"announced length", kHeaderAnnouncedLength, false},
      {"stored data", l.dataOffsets[0] + 17, false},
      {"compressed data", l.dataOffsets[1] + 3, false},
      {"terminator's payload CRC", t + kTerminatorPayloadCrc + 2, false},
      {"terminator's table CRC", t + kTerminatorTableCrc, true},  // the installer does not read the table
  };
  for (const Case& c : kCases) {
    Bytes b = sound;
    if (c.flip != SIZE_MAX) b[c.flip] ^= 0x20;
    for (uint16_t step : {1, 22, 16384}) EXPECT_EQ(Check(b, t, step), c.matches) << c.what << " " << step;
  }
  // A record of size 0 met before L bytes: a false terminator.
  EXPECT_FALSE(Check(sound, l.recordOffsets[1], 100));
}

TEST(PayloadCheck, ThePlainFormatAlwaysMatches) {
  pack::Layout l;
  Bytes plain = pack::EncodePayload(TwoFiles(false), &l);
  plain[l.dataOffsets[0]] ^= 1;
  EXPECT_TRUE(Check(plain, l.terminatorOffset, 512));
  PayloadCheck c;
  StartPayloadCheck(&c, plain.data());
  EXPECT_FALSE(c.announced);
  EXPECT_TRUE(AnnouncementFits(&c, 28, 0, 0, 0));
}

TEST(PayloadCheck, TheAnnouncedLengthMustFitTheFileAndTheHeader) {
  Bytes header(kInstallHeaderSize, 0);
  struct Case {
    uint32_t length;
    uint32_t headerEnd;
    int32_t fileSize;
    bool fits;
  };
  // P = 28 throughout.
  const Case kCases[] = {
      {1000, 1040, 2000, true},    {1012, 1040, 2000, true},      {1013, 1040, 2000, false},
      {1000, 1040, 1027, false},   {1000, 1040, 1028, true},      {109, 1040, 2000, false},
      {110, 1040, 2000, true},     {0xFFFFFFF0u, 1040, 2000, false}, {1000, 1040, -1, false},
  };
  for (const Case& c : kCases) {
    PutAnnouncement(header.data(), c.length);
    PayloadCheck check;
    StartPayloadCheck(&check, header.data());
    EXPECT_EQ(AnnouncementFits(&check, 28, c.headerEnd, c.fileSize, 0), c.fits) << c.length << " " << c.fileSize;
  }
}

}  // namespace
