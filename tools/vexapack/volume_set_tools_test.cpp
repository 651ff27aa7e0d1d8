// vexapack across a volume set: build cuts it, list, verify and extract
// read every volume beside volume 1 or from --volumes, and name each
// missing, wrong or damaged volume with its file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Random;
using testing_support::ReadFile;
using testing_support::WriteFile;
using testing_support::Vexapack;

// Runs vexapack as a separate process on real files in a scratch folder and judges it by its exit
// code, its two output streams and what it leaves on disk. SetUp writes a small product tree,
// Build packs that tree, and the later verify, list and extract runs read the volumes Build left
// in out. A test may rename, remove or alter those volumes between runs to reach a fault.
struct SetTools : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product", out = dir + "/out";
  void SetUp() override {
    fs::create_directories(product + "/DATA");
    fs::create_directories(out);
    WriteFile(product + "/README.TXT", testing_support::Text(30000, 1));
    // Random bytes do not compress, so the payload stays near 1300000 bytes. Three volumes of 400K
    // hold at most 1228800, so the set needs a fourth; another size here changes the volume counts
    // the tests expect.
    WriteFile(product + "/DATA/BIG.BIN", Random(1300000, 2));
  }
  // The options in extra go before product, which stays the last argument. The date is the same
  // each time, so two builds in one test differ only in output and extra.
  testing_support::ProcessResult Build(const std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"build", "--date", "1995-06-01T12:00:00", "-o", output};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(product);
    return Vexapack(args);
  }
};

TEST_F(SetTools, APayloadPastOneMzHeaderIsRefusedWithoutACut) {
  testing_support::ProcessResult r = Build(out + "/INSTALL.EXE");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--disk or --volume-size"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out + "/INSTALL.EXE"));
  // A fault of the command line exits with 64, unlike the 1 above for a well-formed command whose
  // payload does not fit.
  r = Vexapack({"build", "--volume-size", "12Q", "-o", out + "/INSTALL.EXE", product});
  EXPECT_EQ(r.code, 64) << r.err;
  r = Vexapack({"build", "--reserve", "100", "-o", out + "/INSTALL.EXE", product});
  EXPECT_EQ(r.code, 64) << "--reserve needs --disk: " << r.err;
}

// The set is built, read back whole by list, verify and extract, from
// beside volume 1 and from --volumes, also when volume 1 is renamed.
TEST_F(SetTools, ListVerifyAndExtractReadEveryVolume) {
  testing_support::ProcessResult r = Build(out + "/INSTALL.EXE", {"--volume-size", "400K"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"INSTALL.EXE", "INSTALL.002", "INSTALL.003", "INSTALL.004"})
    EXPECT_LE(fs::file_size(out + "/" + name), 400u * 1024) << name;
  EXPECT_FALSE(fs::exists(out + "/INSTALL.005"));
  r = Vexapack({"verify", out + "/INSTALL.EXE"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("in 4 volumes on 4 disks"), std::string::npos) << r.out;
  r = Vexapack({"list", out + "/INSTALL.EXE"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("4 volumes on 4 disks"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DATA\\BIG.BIN"), std::string::npos) << r.out;

  // Volume 1 elsewhere and renamed: the rest found through --volumes and
  // the base name volume 1 records.
  std::string first = dir + "/first";
  fs::create_directories(first);
  fs::rename(out + "/INSTALL.EXE", first + "/SETUP.EXE");
  r = Vexapack({"verify", first + "/SETUP.EXE"});
  EXPECT_EQ(r.code, 1);
  // The volume's path as the host joins it (a \ on Windows).
  std::string missing = (fs::u8path(first) / "INSTALL.002").u8string();
  EXPECT_EQ(r.err.find(missing + ": missing: volume 2 of 4"), 0u) << r.err;
  r = Vexapack({"verify", "--volumes", out, first + "/SETUP.EXE"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::string extracted = dir + "/extracted";
  r = Vexapack({"extract", "--volumes", out, first + "/SETUP.EXE", "-C", extracted});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(extracted + "/DATA/BIG.BIN"), ReadFile(product + "/DATA/BIG.BIN"));
  EXPECT_EQ(ReadFile(extracted + "/README.TXT"), ReadFile(product + "/README.TXT"));
}

// Each fault of a volume is named with its file; nothing is extracted.
TEST_F(SetTools, AMissingWrongOrDamagedVolumeIsNamedWithItsFile) {
  ASSERT_EQ(Build(out + "/INSTALL.EXE", {"--volume-size", "400K"}).code, 0);
  std::string other = dir + "/other";
  fs::create_directories(other);
  ASSERT_EQ(Build(other + "/INSTALL.EXE", {"--volume-size", "500K"}).code, 0);
  Bytes v2 = ReadFile(out + "/INSTALL.002"), v3 = ReadFile(out + "/INSTALL.003");
  Bytes flipped = v3;
  flipped[flipped.size() / 2] ^= 1;
  struct Case {
    const char* what;
    Bytes volume3;  // what INSTALL.003 holds; empty: missing
    std::string says;
  } cases[] = {
      {"missing", {}, "INSTALL.003: missing: volume 3 of 4"},
      {"the wrong volume", v2, "INSTALL.003: is volume 2, not volume 3 of the set"},
      {"another set's volume", ReadFile(other + "/INSTALL.003"), "INSTALL.003: belongs to another set or version"},
      {"damaged", flipped, "INSTALL.003: offset 16: the volume's CRC-32 does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(out + "/INSTALL.003");
    if (!c.volume3.empty()) WriteFile(out + "/INSTALL.003", c.volume3);
    testing_support::ProcessResult r = Vexapack({"verify", out + "/INSTALL.EXE"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find((fs::u8path(out) / c.says).u8string()), 0u) << r.err;
    r = Vexapack({"extract", out + "/INSTALL.EXE", "-C", dir + "/x"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(dir + "/x/DATA/BIG.BIN"));
  }
}

}  // namespace
