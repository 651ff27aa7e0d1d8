// The same damaged set announcements before the installer and before
// vexapack verify: both judge them by format/'s one rule and give the same
// answer, the installer refusing before it creates anything.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "format/volume_format.h"
#include "pack/volume_split.h"
#include "payload/payload.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using namespace testing_support;

// A sound set of three volumes, its volume 1 apart: a volume 1 larger than
// the largest file table, so that a length too short for it shows.
struct ThreeVolumes {
  Bytes first;
  std::vector<Bytes> further;
  size_t p = 0;  // P in volume 1
};

const ThreeVolumes& Sound() {
  static const ThreeVolumes set = [] {
    ThreeVolumes s;
    std::vector<pack::CutVolume> volumes;
    std::string error;
    EXPECT_TRUE(testing_support::CutPatternSet(200000, 300000, &volumes, &error)) << error;
    EXPECT_EQ(volumes.size(), 3u);
    s.first = volumes.at(0).file;
    for (size_t i = 1; i < volumes.size(); ++i) s.further.push_back(volumes[i].file);
    s.p = ReadMzLayout(s.first.data()).payloadOffset;
    return s;
  }();
  return set;
}

struct Row {
  const char* what;
  std::function<void(uint8_t* header)> damage;
  bool refused;
};

void SetCount(uint8_t* h, int field, uint16_t n) { PutLe16(h + field, n); }

const Row kRows[] = {
    {"the sound set", [](uint8_t*) {}, false},
    {"more disks than volumes", [](uint8_t* h) { SetCount(h, kSetDiskCount, 5); }, true},
    {"no disks", [](uint8_t* h) { SetCount(h, kSetDiskCount, 0); }, true},
    {"one volume", [](uint8_t* h) { SetCount(h, kSetVolumeCount, 1); SetCount(h, kSetDiskCount, 1); }, true},
    {"1,000 volumes", [](uint8_t* h) { SetCount(h, kSetVolumeCount, 1000); }, true},
    {"an empty base name", [](uint8_t* h) { std::memset(h + kSetBaseName, 0, kSetBaseNameSize); }, true},
    {"a base name with a path", [](uint8_t* h) { std::memcpy(h + kSetBaseName, "..\\INSTA", 8); }, true},
    {"a lower-case base name", [](uint8_t* h) { std::memcpy(h + kSetBaseName, "install", 7); }, true},
    {"a device's base name", [](uint8_t* h) { std::memcpy(h + kSetBaseName, "CON\0\0\0\0", 8); }, true},
    {"volume 1 shorter than the install header", [](uint8_t* h) { PutLe32(h + kSetFirstVolumeBytes, 87); }, true},
    // Past L only the file table follows: a volume 1 that holds more than
    // L and the largest table says the length wrapped past 4 GiB.
    {"an announced length that volume 1 alone overruns",
     [](uint8_t* h) { PutLe32(h + kHeaderAnnouncedLength, Le32(h + kSetFirstVolumeBytes) - kMaxFileTableBytes - 1); },
     true},
};

TEST(SetAnnouncement, TheInstallerAndTheToolsRefuseTheSameDamagedAnnouncements) {
  const ThreeVolumes& sound = Sound();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    std::string dir = ScratchDir();
    Bytes first = sound.first;
    row.damage(first.data() + sound.p);
    WriteFile(dir + "/INSTALL.EXE", first);
    for (size_t i = 0; i < sound.further.size(); ++i) {
      char name[16];
      VolumeFileName("INSTALL", static_cast<uint16_t>(i + 2), name);
      WriteFile(dir + "/" + name, sound.further[i]);
    }

    bool installerRefuses;
    {
      BoundMachine bound;
      host::Config cfg;
      cfg.drives['C'] = dir;
      cfg.start = "C:\\";
      ASSERT_TRUE(bound.machine.Start(cfg, nullptr));
      PayloadReader reader;
      InstallHeader header;
      LookupResult found = OpenPayload("C:\\INSTALL.EXE", &reader, &header);
      CloseReader(&reader);
      EXPECT_NE(found, LookupResult::kNone);
      installerRefuses = found == LookupResult::kDamaged;
    }
    ProcessResult verified = Vexapack({"verify", dir + "/INSTALL.EXE"});
    bool toolsRefuse = verified.err.find("the volume set's announcement is malformed") != std::string::npos;
    EXPECT_EQ(verified.code != 0, toolsRefuse) << verified.err;
    EXPECT_EQ(installerRefuses, row.refused);
    EXPECT_EQ(toolsRefuse, row.refused) << verified.err;
  }
}

}  // namespace
