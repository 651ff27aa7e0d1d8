// One sound installer of stored and compressed files, damaged in every way
// a floppy or a download can damage it. For each row the installer ends
// without a crash, writes only inside its destination, leaves its own
// folder alone and ends with the code the damage calls for: 0 when no
// payload is found, 4 with the warning when files could not be installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "pack/lzw_encoder.h"
#include "platform/host/host_control.h"
#include "tests/sound_installer.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The 9-bit codes given, least significant bit first.
Bytes NineBitCodes(std::initializer_list<int> codes) {
  Bytes out;
  int bit = 0;
  for (int code : codes) {
    for (int i = 0; i < 9; ++i, ++bit) {
      if (bit / 8 >= static_cast<int>(out.size())) out.push_back(0);
      if (code & (1 << i)) out[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
    }
  }
  return out;
}

void Put(Bytes* b, size_t at, const Bytes& bytes) {
  std::copy(bytes.begin(), bytes.end(), b->begin() + static_cast<long>(at));
}

// Where vexapack verify must place the damage: an offset range.
using Where = std::function<std::pair<size_t, size_t>(const Sound&)>;

Where At(std::function<size_t(const Sound&)> offset) {
  return [offset](const Sound& s) { return std::make_pair(offset(s), offset(s)); };
}
const Where kAnywhere = [](const Sound&) { return std::make_pair(size_t{0}, SIZE_MAX); };

struct Row {
  std::string what;
  std::function<void(const Sound&, Bytes*)> damage;
  std::set<int> codes;  // exit codes that answer the damage
  Where where;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  auto cut = [](std::function<size_t(const Sound&)> at) {
    return [at](const Sound& s, Bytes* b) { b->resize(at(s)); };
  };
  rows.push_back({"cut inside the install header", cut([](const Sound&) { return size_t{kP + 40}; }), {0},
                  At([](const Sound&) { return size_t{kP}; })});
  for (int f = 0; f < 4; ++f)
    rows.push_back({"cut at record " + std::to_string(f), cut([f](const Sound& s) { return Record(s, f); }), {4},
                    At([f](const Sound& s) { return Record(s, f); })});
  rows.push_back({"cut at the terminator", cut([](const Sound& s) { return Terminator(s); }), {4},
                  At(Terminator)});
  rows.push_back({"cut inside a record", cut([](const Sound& s) { return Record(s, 2) + 9; }), {4},
                  At([](const Sound& s) { return Record(s, 2); })});
  rows.push_back({"cut inside stored data", cut([](const Sound& s) { return Data(s, 0) + 100; }), {4},
                  At([](const Sound& s) { return Data(s, 0); })});
  rows.push_back({"cut inside compressed data", cut([](const Sound& s) { return Data(s, 1) + 50; }), {4},
                  At([](const Sound& s) { return Data(s, 1); })});
  rows.push_back({"size of a compressed file too large",
                  [](const Sound& s, Bytes* b) { Put(b, Record(s, 1), {0x00, 0xC0, 0, 0}); }, {4},
                  // at the block that runs past its data
                  [](const Sound& s) { return std::make_pair(Data(s, 1), Record(s, 2)); }});
  rows.push_back({"size negative", [](const Sound& s, Bytes* b) { (*b)[Record(s, 0) + 3] ^= 0x80; }, {4},
                  At([](const Sound& s) { return Record(s, 0); })});
  rows.push_back({"name without NUL", [](const Sound& s, Bytes* b) { Put(b, Record(s, 2) + 4, Bytes(13, 'Q')); }, {4},
                  At([](const Sound& s) { return Record(s, 2) + 4; })});
  rows.push_back({"name with a path", [](const Sound& s, Bytes* b) { Put(b, Record(s, 3) + 4, {'.', '.', '\\', 'X'}); }, {4},
                  At([](const Sound& s) { return Record(s, 3) + 4; })});
  // A device's name, whatever its extension and case, and with the blanks
  // DOS pads a base with: DOS would send the file's data to the device.
  for (const char* device : {"CON", "nul.txt", "COM1.A", "LPT9", "CON .TXT", "NUL  "}) {
    std::string name = device;
    rows.push_back({"device name " + name,
                    [name](const Sound& s, Bytes* b) {
                      Bytes field(13, 0);
                      std::copy(name.begin(), name.end(), field.begin());
                      Put(b, Record(s, 1) + 4, field);
                    },
                    {4}, At([](const Sound& s) { return Record(s, 1) + 4; })});
  }
  // A flipped flag is not detectable in general: the answer must merely be
  // one of the installer's own.
  rows.push_back({"stored flagged compressed", [](const Sound& s, Bytes* b) { (*b)[Record(s, 3) + 17] = 1; }, {0, 4}, kAnywhere});
  rows.push_back({"compressed flagged stored", [](const Sound& s, Bytes* b) { (*b)[Record(s, 2) + 17] = 0; }, {0, 4}, kAnywhere});
  rows.push_back({"first code 256 or more", [](const Sound& s, Bytes* b) { Put(b, Data(s, 1), NineBitCodes({300})); }, {4},
                  At([](const Sound& s) { return Data(s, 1); })});
  rows.push_back({"code above the next free code",
                  [](const Sound& s, Bytes* b) { Put(b, Data(s, 1), NineBitCodes({65, 400})); }, {4},
                  At([](const Sound& s) { return Data(s, 1); })});
  rows.push_back({"string past the count",
                  [](const Sound& s, Bytes* b) {
                    // C.TXT claims 3 bytes; its codes A, B, AB make 4.
                    Put(b, Record(s, 2), {3, 0, 0, 0});
                    Put(b, Data(s, 2), NineBitCodes({65, 66, 256}));
                  },
                  {4}, At([](const Sound& s) { return Data(s, 2); })});
  rows.push_back({"relocation fields past the end",
                  [](const Sound&, Bytes* b) { Put(b, 6, {0xFF, 0xFF}); Put(b, 24, {0xFF, 0xFF}); }, {0},
                  At([](const Sound&) { return size_t{0xFFFF + 4 * 0xFFFF}; })});
  rows.push_back({"relocation table into the payload", [](const Sound&, Bytes* b) { Put(b, 6, {20, 0}); }, {0},
                  At([](const Sound&) { return size_t{62 + 4 * 20}; })});
  return rows;
}

class DamagedInstaller : public ::testing::TestWithParam<int> {};

TEST_P(DamagedInstaller, EndsWithItsCodeAndWritesOnlyTheDestination) {
  static const Sound sound = MakeSound(false);
  static const std::vector<Row> rows = Rows();
  const Row& row = rows[GetParam()];
  Bytes installer = sound.installer;
  row.damage(sound, &installer);
  InstallRig m = MakeInstallRig(installer, "ENTER\nENTER\nENTER\nENTER\nENTER\n");
  int code = testing_support::RunInstaller(&m);
  EXPECT_TRUE(row.codes.count(code)) << row.what << ": exit code " << code;
  EXPECT_EQ(m.host->files.OpenHandles(), 0) << row.what;
  EXPECT_EQ(m.host->heap.Outstanding(), 0) << row.what;
  EXPECT_EQ(ReadFile(m.installerPath), installer) << row.what;
  EXPECT_EQ(std::distance(fs::directory_iterator(m.a), fs::directory_iterator()), 1) << row.what;
  for (auto& entry : fs::recursive_directory_iterator(m.c)) {
    std::string path = entry.path().generic_u8string();
    EXPECT_EQ(path.rfind(fs::u8path(m.c).generic_u8string() + "/VEXA", 0), 0u) << row.what << ": " << path;
  }
  if (code == 0) {
    for (const char* name : {"A.TXT", "B.BIN", "C.TXT", "D.DAT"})
      EXPECT_FALSE(Exists(m.c + "/VEXA/" + name)) << row.what << " " << name;
  }
  // vexapack verify finds the damage and says where it lies.
  testing_support::ProcessResult verify = testing_support::Vexapack({"verify", m.installerPath});
  EXPECT_EQ(verify.code, 1) << row.what << ": " << verify.out;
  size_t mark = verify.err.find(": offset ");
  ASSERT_NE(mark, std::string::npos) << row.what << ": " << verify.err;
  size_t offset = std::stoul(verify.err.substr(mark + 9));
  auto [lo, hi] = row.where(sound);
  EXPECT_TRUE(offset >= lo && offset <= hi) << row.what << ": " << verify.err << " (expected " << lo << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedInstaller, ::testing::Range(0, static_cast<int>(Rows().size())));

TEST(DamagedInstaller, SoundInstallerInstallsEveryFile) {
  Sound s = MakeSound(false);
  InstallRig m = MakeInstallRig(s.installer, "ENTER\nENTER\nENTER\nESC\n");
  EXPECT_EQ(testing_support::RunInstaller(&m), 0);
  for (const auto& f : s.payload.files) EXPECT_EQ(ReadFile(m.c + "/VEXA/" + f.name), f.data) << f.name;
}

TEST(DamagedInstaller, DefaultDirWithoutNulIsCutAndStillInstalls) {
  // 80 bytes, no NUL: C:\, nested folders whose names DOS cuts to eight
  // letters (so that the files' paths keep within DOS's limits), a
  // backslash at byte 79 and behind it a folder X that the cut leaves out.
  std::string dir = "C:\\";
  for (int i = 0; i < 5; ++i) dir += "ABCDEFGHIJKL\\";
  dir += "ABCDEFGHIJ\\X";
  ASSERT_EQ(dir.size(), 80u);
  Sound s = MakeSound(false);
  std::copy(dir.begin(), dir.end(), s.installer.begin() + kP + kHeaderDefaultDir);
  InstallRig m = MakeInstallRig(s.installer, "ENTER\nENTER\nENTER\nESC\n");
  EXPECT_EQ(testing_support::RunInstaller(&m), 0);
  std::string host = m.c;
  std::string cut;
  for (int i = 0; i < 6; ++i) cut += "/ABCDEFGH";
  EXPECT_TRUE(Exists(host + cut + "/D.DAT")) << cut;
  EXPECT_FALSE(Exists(host + cut + "/X"));
}

}  // namespace
