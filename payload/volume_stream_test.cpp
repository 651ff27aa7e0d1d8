// The volume stream under the reader: it hands out the one payload stream from
// every volume in turn, asks for a disk that cannot be read and reads on
// from where it stood, and stops when the user abandons at a prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "format/volume_format.h"
#include "pack/volume_split.h"
#include "payload/payload.h"
#include "platform/host/faults.h"
#include "platform/host/host_control.h"
#include "tests/test_machine.h"

namespace {

using namespace testing_support;

struct PromptLog {
  host::Machine* machine = nullptr;
  std::vector<DiskProblem> problems;
  std::vector<uint16_t> disks, found;
  bool answer = true;
  bool putBack = false;  // the disk pulled goes back in at the prompt
};
PromptLog* gLog = nullptr;

// The user at the prompt: takes note, mends the drive, answers.
bool Prompt(DiskProblem problem, uint16_t disk, uint16_t found) {
  gLog->problems.push_back(problem);
  gLog->disks.push_back(disk);
  gLog->found.push_back(found);
  gLog->machine->faults.readBytesLeft = -1;
  if (gLog->putBack) gLog->machine->ChangeDisk('C', 1);
  return gLog->answer;
}

struct VolumeStreamTest : ::testing::Test {
  BoundMachine bound;
  PromptLog log;
  Bytes stream;
  uint32_t firstBytes = 0;
  std::vector<size_t> ends;  // the stream offset where each volume ends
  std::string dir = ScratchDir();
  void SetUp() override {
    gLog = &log;
    log.machine = &bound.machine;
    std::vector<pack::CutVolume> volumes;
    std::string error;
    ASSERT_TRUE(testing_support::CutPatternSet(25000, 30000, &volumes, &error)) << error;
    ASSERT_EQ(volumes.size(), 4u);
    for (size_t i = 0; i < volumes.size(); ++i) {
      char name[16];
      VolumeFileName("INSTALL", static_cast<uint16_t>(i + 1), name);
      WriteFile(dir + "/" + (i == 0 ? std::string("INSTALL.EXE") : std::string(name)), volumes[i].file);
    }
    // The stream as the volumes carry it (the set's announcement in place).
    MzLayout mz = ReadMzLayout(volumes[0].file.data());
    VolumeSet set;
    ASSERT_TRUE(ReadSetAnnouncement(volumes[0].file.data() + mz.payloadOffset, &set));
    firstBytes = set.firstBytes;
    stream.assign(volumes[0].file.begin() + mz.payloadOffset,
                  volumes[0].file.begin() + mz.payloadOffset + set.firstBytes);
    ends.push_back(stream.size());
    for (size_t i = 1; i < volumes.size(); ++i) {
      stream.insert(stream.end(), volumes[i].file.begin() + kVolumeHeaderSize, volumes[i].file.end());
      ends.push_back(stream.size());
    }
    host::Config cfg;
    cfg.drives['C'] = dir;
    cfg.start = "C:\\";
    ASSERT_TRUE(bound.machine.Start(cfg, nullptr));
  }
  void TearDown() override { gLog = nullptr; }
  // Everything the reader hands out after OpenPayload, the header first.
  // With pulls, the disk in C: is taken out once each count of bytes has
  // been handed out.
  Bytes ReadAll(PayloadReader* r, std::vector<size_t> pulls = {}) {
    InstallHeader header;
    EXPECT_EQ(OpenPayload("C:\\INSTALL.EXE", r, &header), LookupResult::kFound);
    r->stream.prompt = Prompt;
    Bytes got(stream.begin(), stream.begin() + kInstallHeaderSize);
    for (;;) {
      uint16_t n = ReaderFill(r, 700);
      if (n == 0) break;
      got.insert(got.end(), ReaderData(r), ReaderData(r) + n);
      ReaderTake(r, n);
      if (!pulls.empty() && got.size() >= pulls.front()) {
        bound.machine.ChangeDisk('C', 0);
        pulls.erase(pulls.begin());
      }
    }
    CloseReader(r);
    return got;
  }
};

TEST_F(VolumeStreamTest, HandsOutTheStreamOfEveryVolumeInTurn) {
  PayloadReader r;
  EXPECT_EQ(ReadAll(&r), stream);
  EXPECT_TRUE(log.problems.empty());
  EXPECT_FALSE(r.stream.failed);
  EXPECT_FALSE(r.stream.stopped);
  EXPECT_EQ(r.check.taken, stream.size());
}

// A read that fails inside volume 3: the prompt asks for that volume's
// disk, and the read goes on where it stood.
TEST_F(VolumeStreamTest, ADiskThatCannotBeReadIsAskedForAgainAndNothingIsLost) {
  bound.machine.faults.readBytesLeft = 28 + 30000 * 2 + 5000;
  PayloadReader r;
  EXPECT_EQ(ReadAll(&r), stream);
  ASSERT_EQ(log.problems.size(), 1u);
  EXPECT_EQ(log.problems[0], DiskProblem::kUnreadable);
  EXPECT_EQ(log.disks[0], 3);
  EXPECT_FALSE(r.stream.failed);
}

// The disk pulled and put back, in volume 1 and in volume 3: the handle
// the system closed cannot be read, the prompt asks for the disk, and the
// volume is opened again and read on where the read stood.
TEST_F(VolumeStreamTest, APulledDiskPutBackIsOpenedAgainAndReadOn) {
  log.putBack = true;
  PayloadReader r;
  EXPECT_EQ(ReadAll(&r, {5000, 28 + 30000 * 2 + 5000}), stream);
  ASSERT_EQ(log.problems.size(), 2u);
  EXPECT_EQ(log.problems[0], DiskProblem::kUnreadable);
  EXPECT_EQ(log.disks[0], 1);
  EXPECT_EQ(log.problems[1], DiskProblem::kUnreadable);
  EXPECT_EQ(log.disks[1], 3);
  EXPECT_FALSE(r.stream.failed);
}

// Volume 3 at odds with the set: a count that the announced length
// cannot hold (the length wrapped past 4 GiB) is damage before a byte of
// the volume is handed out; a file shorter than its count ends the stream
// as damage after one prompt for its disk, however often the user answers.
TEST_F(VolumeStreamTest, AVolumeAtOddsWithTheAnnouncementIsDamage) {
  std::string third = dir + "/INSTALL.003";
  Bytes original = ReadFile(third);
  struct Case {
    const char* what;
    Bytes volume;
    size_t handedOut;
    size_t prompts;
  } cases[] = {
      {"a count past the announced length", original, ends[1], 0},
      {"a file cut short", Bytes(original.begin(), original.end() - 100), ends[2] - 100, 1},
  };
  PutLe32(cases[0].volume.data() + kVolumeBytes, 0x40000000u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(third, c.volume);
    log.problems.clear();
    PayloadReader r;
    Bytes got = ReadAll(&r);
    EXPECT_EQ(got.size(), c.handedOut);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), stream.begin()));
    EXPECT_EQ(log.problems.size(), c.prompts);
    EXPECT_TRUE(r.stream.failed);
    EXPECT_FALSE(r.stream.stopped);
  }
}

// A volume not found asks for its disk, saying which disk of the set
// stands there instead; Esc there stops the stream.
TEST_F(VolumeStreamTest, AMissingVolumeIsAskedForAndEscStopsTheStream) {
  std::filesystem::remove(dir + "/INSTALL.002");
  log.answer = false;
  PayloadReader r;
  Bytes got = ReadAll(&r);
  EXPECT_EQ(got.size(), firstBytes);
  ASSERT_EQ(log.problems.size(), 1u);
  EXPECT_EQ(log.problems[0], DiskProblem::kWrongDisk);
  EXPECT_EQ(log.disks[0], 2);
  EXPECT_EQ(log.found[0], 3) << "volume 3 stands beside volume 1";
  EXPECT_TRUE(r.stream.stopped);
  EXPECT_FALSE(r.stream.failed);
}

}  // namespace
