// vexapack across a volume set: build cuts it, list, verify and extract
// read every volume beside volume 1 or from --volumes, and name each
// missing, wrong or damaged volume with its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::Random;
using testing_support::ReadFile;
using testing_support::WriteFile;
using testing_support::Vexapack;

struct SetTools : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product", out = dir + "/out";
  void SetUp() override {
    fs::create_directories(product + "/DATA");
    fs::create_directories(out);
    WriteFile(product + "/README.TXT", testing_support::Text(30000, 1));
    WriteFile(product + "/DATA/BIG.BIN", Random(1300000, 2));
  }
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

// A last volume cut short: every byte there is is read, the first file that
// is really incomplete is named, and --keep-going writes each file before
// it that a CRC-32 vouches for: its entry in the file table while the
// table's bytes are there, else the CRC-32s of the further volumes that
// hold it (volume 1 has none of its own).
TEST_F(SetTools, ACutLastVolumeGivesEveryFileThatIsThere) {
  std::string three = dir + "/three", set = dir + "/set";
  fs::create_directories(three);
  fs::create_directories(set);
  const char* names[] = {"A.BIN", "B.BIN", "C.BIN"};
  for (int i = 0; i < 3; ++i) WriteFile(three + "/" + names[i], Random(307200, 10 + i));
  // Volumes of 200K: A from volume 1 into 2, B in 2 to 4, C in 4 and 5.
  ASSERT_EQ(Vexapack({"build", "-q", "--volume-size", "200K", "-o", set + "/INSTALL.EXE", three}).code, 0);
  Bytes last = ReadFile(set + "/INSTALL.005");
  ASSERT_GT(last.size(), 100000u);
  struct Case {
    const char* what;
    size_t keep;                       // bytes of INSTALL.005 left
    std::vector<std::string> says;     // lines verify gives, in part
    std::vector<std::string> written;  // what extract --keep-going writes
  } cases[] = {
      {"in C's data", last.size() / 2,
       {"INSTALL.005: is cut short: it holds " + std::to_string(last.size() / 2 - 20) + " of the " +
            std::to_string(last.size() - 20) + " payload bytes its header counts",
        "the data of C.BIN (307200 bytes) is cut short"},
       {"B.BIN"}},
      {"in the file table", last.size() - 2,
       {"INSTALL.005: is cut short", "the file table of 3 entries is cut short", "behind 2 of them"},
       {"A.BIN", "B.BIN"}},
      {"in the volume header", 10, {"INSTALL.005: is cut short: it holds 10 bytes, fewer than its 20-byte volume header"},
       {"B.BIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(set + "/INSTALL.005", Bytes(last.begin(), last.begin() + static_cast<long>(c.keep)));
    testing_support::ProcessResult r = Vexapack({"verify", "-q", set + "/INSTALL.EXE"});
    EXPECT_EQ(r.code, 1);
    for (const std::string& line : c.says) EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    EXPECT_EQ(r.err.find("A.BIN ("), std::string::npos) << "a file read whole is not cut short: " << r.err;
    EXPECT_EQ(r.err.find("B.BIN ("), std::string::npos) << r.err;
    std::string x = dir + "/x";
    fs::remove_all(x);
    r = Vexapack({"extract", "-q", "--keep-going", set + "/INSTALL.EXE", "-C", x});
    EXPECT_EQ(r.code, 1);
    for (int i = 0; i < 3; ++i) {
      bool wanted = std::find(c.written.begin(), c.written.end(), names[i]) != c.written.end();
      EXPECT_EQ(fs::exists(x + "/" + names[i]), wanted) << names[i] << "\n" << r.err;
      if (wanted) {
        EXPECT_EQ(ReadFile(x + "/" + names[i]), ReadFile(three + "/" + names[i])) << names[i];
      }
    }
  }
}

// A rebuild replaces the set all together or not at all: with a volume
// that cannot take its place (a folder of its name), every file of the
// earlier set stays as it was and nothing else is left; a set that is
// written removes the volumes of an earlier, longer set beside it (and
// only volumes), as does a plain installer written in their place.
TEST_F(SetTools, ASetIsReplacedWholeOrNotAtAllAndLeavesNoStaleVolumes) {
  auto names = [this] {
    std::set<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator(out)) found.insert(e.path().filename().string());
    return found;
  };
  ASSERT_EQ(Build(out + "/INSTALL.EXE", {"--volume-size", "1000K"}).code, 0);
  ASSERT_EQ(names(), (std::set<std::string>{"INSTALL.EXE", "INSTALL.002"}));
  Bytes first = ReadFile(out + "/INSTALL.EXE"), second = ReadFile(out + "/INSTALL.002");
  fs::create_directory(out + "/INSTALL.003");
  WriteFile(product + "/MORE.TXT", testing_support::Text(5000, 3));
  testing_support::ProcessResult r = Build(out + "/INSTALL.EXE", {"--volume-size", "400K"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\n" + out + "/INSTALL.003: cannot be written: Is a directory\n"), std::string::npos) << r.err;
  EXPECT_EQ(names(), (std::set<std::string>{"INSTALL.EXE", "INSTALL.002", "INSTALL.003"}));
  EXPECT_TRUE(ReadFile(out + "/INSTALL.EXE") == first);
  EXPECT_TRUE(ReadFile(out + "/INSTALL.002") == second);
  // Once the folder is gone the longer set takes the shorter one's place;
  // then a shorter set removes the later volumes and keeps a file of a
  // volume's name that is no volume.
  fs::remove(out + "/INSTALL.003");
  ASSERT_EQ(Build(out + "/INSTALL.EXE", {"--volume-size", "400K"}).code, 0);
  ASSERT_EQ(names(), (std::set<std::string>{"INSTALL.EXE", "INSTALL.002", "INSTALL.003", "INSTALL.004"}));
  WriteFile(out + "/INSTALL.005", testing_support::Text(100, 4));
  r = Build(out + "/INSTALL.EXE", {"--volume-size", "1000K"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(out + "/INSTALL.004: removed, a volume of an earlier, longer set\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(names(), (std::set<std::string>{"INSTALL.EXE", "INSTALL.002", "INSTALL.005"}));
  EXPECT_EQ(Vexapack({"verify", out + "/INSTALL.EXE"}).code, 0);
  // A product that fits one installer, built without a cut.
  fs::remove_all(product + "/DATA");
  ASSERT_EQ(Build(out + "/INSTALL.EXE").code, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"INSTALL.EXE", "INSTALL.005"}));
}

// Each refusal and warning of a build names the real fault and the limit.
TEST_F(SetTools, MessagesSayTheFaultAndTheLimit) {
  struct Case {
    std::string output;
    std::vector<std::string> extra;
    int code;
    std::string says;
  } cases[] = {
      {"INSTALL.EXE", {"--volume-size", "2048M"}, 64,
       "--volume-size: 2048M is past the largest volume size, 2147483647 bytes (2 GB less one; 2047M in M)"},
      {"INSTALL.EXE", {"--volume-size", "0"}, 64, "--volume-size: a volume holds at least 1 byte"},
      {"INSTALL.EXE", {"--volume-size", "1K"}, 1,
       "volume 1 cannot hold the install header: it takes at least "},
      {"INSTALL.EXE", {"--volume-size", "1K"}, 1, "), and a volume holds 1024"},
      {"INSTALL.EXE", {"--disk", "360", "--reserve", "360000"}, 1, "the disk less the reserve leaves it 2048"},
      {"CON.EXE", {"--volume-size", "400K"}, 1,
       "CON.EXE: a volume set's files are named after the installer's name before its extension, \"CON\": the DOS "
       "device name CON cannot name a file or directory"},
      {"A B.EXE", {"--volume-size", "400K"}, 1, "\"A B\": not a DOS 8.3 name: it holds a blank"},
      {"SETUP", {"--volume-size", "400K"}, 0,
       "vexapack: warning: " + out + "/SETUP: DOS starts a program only by the extension .EXE or .COM; name the "
       "installer SETUP.EXE"},
      {"INSTALL.TXT", {"--volume-size", "400K"}, 0, "name the installer INSTALL.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + c.extra.front() + " " + c.extra.back());
    std::vector<std::string> extra = c.extra;
    extra.push_back("-q");
    testing_support::ProcessResult r = Build(out + "/" + c.output, extra);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // An installer named to start gets no such warning.
  testing_support::ProcessResult r = Build(out + "/INSTALL.EXE", {"--volume-size", "400K", "-q"});
  EXPECT_EQ(r.err.find("DOS starts"), std::string::npos) << r.err;
}

}  // namespace
