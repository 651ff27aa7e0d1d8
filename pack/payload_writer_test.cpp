// The payload writer's checksum extension: where each field lands and what
// it holds, and when the plain format is written instead.
#include "pack/payload_writer.h"

#include <gtest/gtest.h>

#include "format/crc32.h"
#include "format/little_endian.h"
#include "pack/crc32_of.h"

namespace {

using pack::Bytes;

uint32_t Crc(const uint8_t* p, size_t n) {
  MakeCrc32Table();
  return Crc32(0, p, static_cast<uint16_t>(n));
}

pack::Payload ThreeFiles() {
  pack::Payload p;
  pack::PayloadFile a, b, c;
  a.name = "A.TXT";
  a.data = Bytes(300, 'a');
  b.name = "B.TXT";
  for (int i = 0; i < 5000; ++i) b.data.push_back(static_cast<uint8_t>("abcab"[i % 5]));
  b.compress = true;
  c.name = "C.BIN";
  c.data = {1, 2, 3};
  p.files = {a, b, c};
  p.checksums = true;
  return p;
}

TEST(PayloadWriter, ChecksumFieldsAndFileTable) {
  pack::Payload p = ThreeFiles();
  pack::Layout l;
  Bytes out = pack::EncodePayload(p, &l);
  ASSERT_TRUE(l.announced);
  size_t t = l.terminatorOffset;
  EXPECT_EQ(Bytes(out.begin() + 80, out.begin() + 84), (Bytes{'V', 'X', 'C', '1'}));
  EXPECT_EQ(Le32(&out[84]), t + 22);
  EXPECT_EQ(Le32(&out[t]), 0u);
  EXPECT_EQ(Le32(&out[t + 4]), Crc(out.data(), t));
  EXPECT_EQ(l.tableOffset, t + 22);
  ASSERT_EQ(out.size(), t + 22 + 12);
  EXPECT_EQ(Le32(&out[t + 8]), Crc(&out[t + 22], 12));
  EXPECT_EQ(Le16(&out[t + 12]), 3);
  EXPECT_EQ(Bytes(out.begin() + t + 14, out.begin() + t + 22), Bytes(8, 0));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Le32(&out[t + 22 + 4 * i]), Crc(p.files[i].data.data(), p.files[i].data.size())) << i;
}

TEST(PayloadWriter, PlainFormatWithoutChecksumsOrWithALongPath) {
  pack::Payload plain = ThreeFiles();
  plain.checksums = false;
  pack::Payload longPath = ThreeFiles();
  longPath.defaultDir = "C:\\" + std::string(69, 'D');  // the NUL at byte 72
  for (const pack::Payload& p : {plain, longPath}) {
    pack::Layout l;
    Bytes out = pack::EncodePayload(p, &l);
    EXPECT_FALSE(l.announced);
    EXPECT_EQ(out.size(), l.terminatorOffset + 22);
    EXPECT_EQ(Bytes(out.begin() + 80, out.begin() + 88), Bytes(8, 0));
    EXPECT_EQ(Bytes(out.end() - 22, out.end()), Bytes(22, 0));
  }
}

}  // namespace

namespace {

// The LZW blocks a file carries already are written as they stand, so a
// build that compressed a file to choose its packing does not compress it
// again; without them the writer makes the blocks itself.
TEST(PayloadWriter, TheBlocksMadeAlreadyAreWrittenAsTheyStand) {
  pack::Payload p = ThreeFiles();
  p.checksums = false;
  for (const Bytes& packed : {Bytes{}, Bytes{0x41, 0x42, 0x43}}) {
    p.files[1].packed = packed;
    pack::Layout l;
    Bytes out = pack::EncodePayload(p, &l);
    Bytes written(out.begin() + static_cast<long>(l.dataOffsets[1]),
                  out.begin() + static_cast<long>(l.recordOffsets[2]));
    EXPECT_EQ(written, packed.empty() ? pack::LzwEncodeFile(p.files[1].data) : packed);
  }
}

}  // namespace

namespace {

// A file read in pieces keeps its blocks, its size and its CRC-32, not its
// bytes: the payload is the one its bytes give.
TEST(PayloadWriter, AFileKeptAsBlocksGivesThePayloadOfItsBytes) {
  pack::Payload whole = ThreeFiles();
  pack::Payload pieces = whole;
  pack::PayloadFile& b = pieces.files[1];
  b.packed = pack::LzwEncodeFile(b.data);
  b.size = static_cast<int64_t>(b.data.size());
  b.crc = pack::Crc32Of(b.data.data(), 2000);
  b.crc = pack::Crc32Of(b.crc, b.data.data() + 2000, b.data.size() - 2000);
  b.data.clear();
  EXPECT_EQ(pack::EncodePayload(pieces), pack::EncodePayload(whole));
}

}  // namespace
