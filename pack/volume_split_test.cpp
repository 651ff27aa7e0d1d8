// Cutting a payload into volumes: each fits its medium, the volumes join to
// the one stream, and a payload that fits one MZ header stays one plain
// installer.
#include "pack/volume_split.h"

#include <gtest/gtest.h>

#include "format/volume_format.h"
#include "pack/crc32_of.h"
#include "pack/mz_header.h"
#include "tests/test_machine.h"

namespace {

using pack::Bytes;

// The layout has to come from the same EncodePayload run as the stream, because the cut reads
// announced and terminatorOffset from it to place the set's CRC-32.
struct Encoded {
  Bytes stream;
  pack::Layout layout;
};

// A payload of stored files of about size bytes, with checksums.
Encoded PayloadOf(size_t size, bool checksums = true) {
  pack::Payload p;
  p.checksums = checksums;
  // Whole files of 300000 bytes are added until size is reached, so the content rounds up: 700000
  // gives three files, 900000 bytes, before headers and records.
  for (size_t i = 0; i * 300000 < size; ++i)
    p.files.push_back(testing_support::DatedFile("F" + std::to_string(i) + ".BIN", testing_support::Pattern(300000, i)));
  Encoded e;
  e.stream = pack::EncodePayload(p, &e.layout);
  return e;
}

// A payload of count stored files of size bytes each, with checksums.
Encoded PayloadOfFiles(size_t count, size_t size) {
  pack::Payload p;
  p.checksums = true;
  for (size_t i = 0; i < count; ++i)
    p.files.push_back(testing_support::DatedFile("F" + std::to_string(i) + ".BIN",
                                                 testing_support::Pattern(size, static_cast<uint32_t>(i))));
  Encoded e;
  e.stream = pack::EncodePayload(p, &e.layout);
  return e;
}

// The payload bytes of the volumes, joined, and their headers.
Bytes Joined(const std::vector<pack::CutVolume>& volumes, const Bytes& stub, std::vector<VolumeHeader>* headers) {
  // Widening leaves the payload at the stub's own payloadOffset, so the stub's layout also finds
  // it in volume 1.
  MzLayout mz = ReadMzLayout(stub.data());
  const Bytes& first = volumes[0].file;
  VolumeSet set;
  EXPECT_TRUE(ReadSetAnnouncement(first.data() + mz.payloadOffset, &set));
  // The load image follows the payload in volume 1, so firstBytes, not the file's end, bounds the
  // part to take.
  Bytes joined(first.begin() + mz.payloadOffset, first.begin() + mz.payloadOffset + set.firstBytes);
  // Volume 1 carries the set announcement instead of a volume header, so the header checks start
  // at index 1, which is volume number 2.
  for (size_t i = 1; i < volumes.size(); ++i) {
    VolumeHeader h;
    EXPECT_TRUE(ReadVolumeHeader(volumes[i].file.data(), &h));
    EXPECT_EQ(h.identity, set.identity);
    EXPECT_EQ(h.number, i + 1);
    EXPECT_EQ(h.disk, volumes[i].disk);
    EXPECT_EQ(h.bytes + kVolumeHeaderSize, volumes[i].file.size());
    // The CRC-32 covers only the payload bytes behind the volume header, not the header that
    // stores it.
    EXPECT_EQ(h.crc, pack::Crc32Of(volumes[i].file.data() + kVolumeHeaderSize, h.bytes));
    headers->push_back(h);
    joined.insert(joined.end(), volumes[i].file.begin() + kVolumeHeaderSize, volumes[i].file.end());
  }
  return joined;
}

TEST(VolumeSplit, FloppyFormatsHoldTheirFat12DataAreas) {
  // For 360 KB: 720 sectors less 1 boot, 4 FAT and 7 root directory sectors leave 708, which is
  // 354 clusters of 1024 bytes, or 362496.
  struct Row {
    int kb;
    uint32_t data, cluster;
  } rows[] = {{360, 362496, 1024}, {720, 730112, 1024}, {1200, 1213952, 512}, {1440, 1457664, 512},
              {2880, 2931712, 1024}};
  for (const Row& r : rows) {
    pack::FloppyFit fit;
    ASSERT_TRUE(pack::FloppyFitOf(r.kb, &fit)) << r.kb;
    EXPECT_EQ(fit.dataBytes, r.data) << r.kb;
    EXPECT_EQ(fit.clusterBytes, r.cluster) << r.kb;
  }
  pack::FloppyFit fit;
  EXPECT_FALSE(pack::FloppyFitOf(1000, &fit));
}

// Volume 1 beside volume 2 fills disk 1 to the cluster, less the reserve;
// every later disk is one volume of the whole floppy; the volumes join to
// the payload with the set's announcement in its header.
TEST(VolumeSplit, FloppiesAreFilledToTheClusterAndTheVolumesJoinToTheStream) {
  // Eleven files make 3300000 bytes, more than the 2915328 that two 1440 KB floppies hold, so a
  // third disk is needed.
  Encoded e = PayloadOf(3200000);
  Bytes stub = testing_support::StubExe();
  // 10000 is no multiple of the 512-byte cluster, so the second pass also checks that the reserve
  // is rounded up, to 10240.
  for (uint64_t reserve : {uint64_t{0}, uint64_t{10000}}) {
    SCOPED_TRACE(reserve);
    pack::CutRule rule;
    ASSERT_TRUE(pack::FloppyFitOf(1440, &rule.disk));
    rule.reserve = reserve;
    std::vector<pack::CutVolume> volumes;
    std::string error;
    ASSERT_TRUE(pack::CutIntoVolumes(stub, e.stream, e.layout, rule, "SETUP", &volumes, &error)) << error;
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_LE(volumes[0].file.size(), kDosBoxMaxFileBytes);
    auto clusters = [](size_t n) { return (n + 511) / 512 * 512; };
    uint64_t reserved = (reserve + 511) / 512 * 512;
    // Volume 2 needs no rounding: the room left on disk 1 is a whole number of clusters, and
    // volume 2 fills it to the last byte.
    EXPECT_EQ(clusters(volumes[0].file.size()) + volumes[1].file.size() + reserved, 1457664u);
    EXPECT_EQ(volumes[2].file.size(), 1457664u);
    // The last volume takes only what remains, so it has an upper bound rather than an exact size.
    EXPECT_LE(volumes[3].file.size(), 1457664u);
    std::vector<uint16_t> disks;
    for (const pack::CutVolume& v : volumes) disks.push_back(v.disk);
    EXPECT_EQ(disks, (std::vector<uint16_t>{1, 1, 2, 3}));
    std::vector<VolumeHeader> headers;
    Bytes joined = Joined(volumes, stub, &headers);
    ASSERT_EQ(joined.size(), e.stream.size());
    VolumeSet set;
    ASSERT_TRUE(ReadSetAnnouncement(joined.data(), &set));
    EXPECT_EQ(set.volumes, 4);
    EXPECT_EQ(set.disks, 3);
    EXPECT_STREQ(set.baseName, "SETUP");
    // Apart from the announcement and the payload's CRC-32 that covers it,
    // the stream is the payload as encoded.
    size_t crcAt = e.layout.terminatorOffset + kTerminatorPayloadCrc;
    // Two ranges may differ from the encoded stream: the set announcement, from kSetAnnouncement
    // up to kHeaderAnnouncement, and the four bytes of the payload CRC-32 in the terminator.
    for (size_t i = 0; i < joined.size(); ++i)
      if ((i < kSetAnnouncement || i >= kHeaderAnnouncement) && (i < crcAt || i >= crcAt + 4)) {
        ASSERT_EQ(joined[i], e.stream[i]) << "byte " << i;
      }
    // The CRC-32 is taken over the joined bytes, so it matches only if it was computed after the
    // announcement went into the header.
    EXPECT_EQ(Le32(joined.data() + crcAt), pack::Crc32Of(joined.data(), e.layout.terminatorOffset));
  }
}

TEST(VolumeSplit, AVolumeSizeBoundsEveryFileAndGivesEachItsDisk) {
  Encoded e = PayloadOf(2000000);
  Bytes stub = testing_support::StubExe();
  pack::CutRule rule;
  rule.volumeSize = 500 * 1024;
  std::vector<pack::CutVolume> volumes;
  std::string error;
  ASSERT_TRUE(pack::CutIntoVolumes(stub, e.stream, e.layout, rule, "INSTALL", &volumes, &error)) << error;
  // Seven files make 2100000 bytes; four volumes of 512000 hold at most 2048000, so a fifth is
  // needed.
  ASSERT_EQ(volumes.size(), 5u) << "2.1 MB in volumes of 500 KB";
  for (size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_LE(volumes[i].file.size(), rule.volumeSize);
    // Without a floppy format no room carries over from one volume to the next, so the disk number
    // rises with each volume.
    EXPECT_EQ(volumes[i].disk, i + 1);
  }
  std::vector<VolumeHeader> headers;
  EXPECT_EQ(Joined(volumes, stub, &headers).size(), e.stream.size());
}

// The identity follows the inputs and the cut: the same build gives the
// same set; another cut of the same payload another identity.
TEST(VolumeSplit, TheIdentityFollowsTheInputsAndTheCut) {
  Encoded e = PayloadOf(1500000);
  Bytes stub = testing_support::StubExe();
  auto identity = [&](uint64_t size) {
    pack::CutRule rule;
    rule.volumeSize = size;
    std::vector<pack::CutVolume> volumes;
    std::string error;
    EXPECT_TRUE(pack::CutIntoVolumes(stub, e.stream, e.layout, rule, "INSTALL", &volumes, &error)) << error;
    // The identity is read from volume 2's header, so both sizes must be small enough to force a
    // cut of the 1500000 bytes of content.
    return Le32(volumes[1].file.data() + kVolumeIdentity);
  };
  EXPECT_EQ(identity(600000), identity(600000));
  // The byte count of each volume is folded into the identity, so a different size changes it
  // although the payload is the same.
  EXPECT_NE(identity(600000), identity(700000));
}

// Where the plain cut ends a volume inside the file table (volume 1, a
// later volume, volume 2 beside volume 1 on a floppy), the last volume
// still holds the last byte the installer reads, so that no disk is asked
// for only to carry the table's tail; the volumes join to the stream.
TEST(VolumeSplit, NoVolumeHoldsFileTableBytesAlone) {
  Bytes stub = testing_support::StubExe();
  MzLayout mz = ReadMzLayout(stub.data());
  const uint64_t tail = stub.size() - mz.headerBytes, p = mz.payloadOffset;
  // The cut each rule gives, checked: false when the cut is not the one
  // plain installer and its last volume begins in the file table.
  auto check = [&](const Encoded& e, const pack::CutRule& rule) {
    std::vector<pack::CutVolume> volumes;
    std::string error;
    EXPECT_TRUE(pack::CutIntoVolumes(stub, e.stream, e.layout, rule, "INSTALL", &volumes, &error)) << error;
    if (volumes.size() < 2) return true;
    std::vector<VolumeHeader> headers;
    EXPECT_EQ(Joined(volumes, stub, &headers).size(), e.stream.size());
    for (const pack::CutVolume& v : volumes)
      EXPECT_LE(v.file.size(), rule.volumeSize ? rule.volumeSize : rule.disk.dataBytes);
    return e.stream.size() - headers.back().bytes < e.layout.tableOffset;
  };
  // The plain cut's last volume begins in the table: volume 1 holds its
  // file's room in whole paragraphs, every further volume all it can.
  auto plainCutInTable = [&](const Encoded& e, uint64_t size) {
    uint64_t first = (size - tail) / 16 * 16 - p, total = e.stream.size(), each = size - kVolumeHeaderSize;
    if (first >= total) return false;
    uint64_t lastStart = first + (total - first - 1) / each * each;
    return lastStart >= e.layout.tableOffset;
  };
  Encoded e = PayloadOfFiles(40, 3000);
  const uint64_t readEnd = e.layout.tableOffset, total = e.stream.size();
  ASSERT_EQ(total - readEnd, 160u) << "a table of 40 entries";
  struct Sweep {
    const char* what;
    uint64_t from, to;
  } sweeps[] = {
      {"volume 2 behind volume 1", tail + p + readEnd - 64, tail + p + total + 32},
      // Volume 1 and two further volumes of about a third each before the
      // table; the cut moves by three bytes a step.
      {"volume 4 behind volume 3", (readEnd + tail + p + 40) / 3 - 60, (readEnd + tail + p + 40) / 3 + 120},
  };
  for (const Sweep& s : sweeps) {
    SCOPED_TRACE(s.what);
    int inTable = 0;
    for (uint64_t size = s.from; size <= s.to; ++size) {
      pack::CutRule rule;
      rule.volumeSize = size;
      inTable += plainCutInTable(e, size);
      bool ok = check(e, rule);
      EXPECT_TRUE(ok) << "volumes of " << size << " bytes";
      if (!ok) break;
    }
    EXPECT_GT(inTable, 0) << "the sweep passes cuts inside the table";
  }
  // On a 1.44 MB floppy volume 1 holds what DOSBox starts and volume 2 the
  // rest of disk 1: a product whose installer-read bytes end just before
  // volume 1 does.
  pack::CutRule rule;
  ASSERT_TRUE(pack::FloppyFitOf(1440, &rule.disk));
  const uint64_t firstBytes =
      std::min<uint64_t>((kDosBoxMaxFileBytes - tail) / kParagraphSize * kParagraphSize, kMaxHeaderEnd) - p;
  Encoded near = PayloadOfFiles(4, 262144);
  size_t last = 262144 + static_cast<size_t>(firstBytes - 10 - near.layout.tableOffset);
  pack::Payload payload;
  payload.checksums = true;
  for (size_t i = 0; i < 4; ++i)
    payload.files.push_back(testing_support::DatedFile(
        "F" + std::to_string(i) + ".BIN", testing_support::Pattern(i == 3 ? last : 262144, static_cast<uint32_t>(i))));
  near.stream = pack::EncodePayload(payload, &near.layout);
  ASSERT_EQ(near.layout.tableOffset, firstBytes - 10);
  EXPECT_TRUE(check(near, rule));
  std::vector<pack::CutVolume> volumes;
  std::string error;
  ASSERT_TRUE(pack::CutIntoVolumes(stub, near.stream, near.layout, rule, "INSTALL", &volumes, &error)) << error;
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[1].disk, 1) << "beside volume 1";
  EXPECT_EQ(volumes[1].file.size(), kVolumeHeaderSize + 1 + 16u);
}

TEST(VolumeSplit, APayloadThatFitsVolumeOneIsThePlainInstaller) {
  Encoded e = PayloadOf(600000);
  Bytes stub = testing_support::StubExe(), plain;
  std::string error;
  // The expected file is built from the stream as encoded, so the comparison also shows that a
  // single volume gets no set announcement.
  ASSERT_TRUE(pack::WidenMzHeader(stub, e.stream, &plain, &error));
  pack::CutRule rule;
  ASSERT_TRUE(pack::FloppyFitOf(1440, &rule.disk));
  std::vector<pack::CutVolume> volumes;
  ASSERT_TRUE(pack::CutIntoVolumes(stub, e.stream, e.layout, rule, "INSTALL", &volumes, &error)) << error;
  ASSERT_EQ(volumes.size(), 1u);
  EXPECT_EQ(volumes[0].file, plain);
}

TEST(VolumeSplit, CutsThatCannotBeMadeAreRefused) {
  Bytes stub = testing_support::StubExe();
  struct Case {
    const char* what;
    Encoded payload;
    pack::CutRule rule;
    const char* says;
  } cases[] = {
      {"no checksums", PayloadOf(700000, false), {{}, 0, 300000}, "needs checksums"},
      {"volumes of a header's size", PayloadOf(700000), {{}, 0, 20}, "cannot hold the install header"},
      {"more than 999 volumes", PayloadOf(700000), {{}, 0, 400}, "more than 999 volumes"},
      // 6,000 files of a byte: a table of 24,000 bytes, which volumes of
      // 21,000 cannot hold beside a byte the installer reads.
      {"a volume smaller than the file table", PayloadOfFiles(6000, 1), {{}, 0, 21000},
       "the file table's 24000 bytes and the last byte the installer reads take more than a volume of 21000 "
       "bytes holds behind its 20-byte volume header; volumes of at least 24021 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<pack::CutVolume> volumes;
    std::string error;
    EXPECT_FALSE(pack::CutIntoVolumes(stub, c.payload.stream, c.payload.layout, c.rule, "INSTALL", &volumes, &error))
        << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
