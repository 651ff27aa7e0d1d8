// The round trip: a folder packed into an installer, then extracted by
// vexapack and installed by the installer in a scripted vexarun run; the
// bytes and the dates come back.
#include <gtest/gtest.h>

#include <filesystem>

#include "host_common/os/os.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;
using testing_support::MTime;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;

struct Source {
  const char* name;
  Bytes data;
};

struct RoundTrip : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product";
  std::vector<Source> sources = {
      {"TEXT.TXT", testing_support::Text(40000, 1)},     // compressed, three blocks
      {"RANDOM.DAT", testing_support::Pattern(20000, 2)},  // stored: it does not shrink
      {"EXACT.BIN", testing_support::Text(16384, 3)},    // one whole block
      {"PLUS1.BIN", testing_support::Text(16385, 4)},    // a second block of one byte
      {"ONE.TXT", Bytes{'x'}},
  };
  void SetUp() override {
    std::filesystem::create_directories(product);
    int second = 1;
    for (const Source& s : sources)
      testing_support::WriteDated(product + "/" + s.name, s.data, 1994, 8, 23, 10, 51, second += 2);
    testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubExe());
    Result r = Vexapack({"build", "-o", dir + "/INSTALL.EXE", "--stub", dir + "/STUB.EXE", product});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // Every source file in folder, with its bytes and its time in 2-second
  // steps.
  void ExpectSame(const std::string& folder) {
    std::vector<std::string> names;
    for (const Source& s : sources) {
      SCOPED_TRACE(s.name);
      names.push_back(s.name);
      EXPECT_EQ(testing_support::ReadFile(folder + "/" + s.name), s.data);
      time_t source = MTime(product + "/" + s.name);
      EXPECT_EQ(MTime(folder + "/" + s.name), source - source % 2);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(testing_support::Names(folder), names);
  }
};

TEST_F(RoundTrip, ExtractGivesBackTheBytesAndTheDates) {
  Result r = Vexapack({"extract", dir + "/INSTALL.EXE", "-C", dir + "/out/sub"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "EXACT.BIN\nONE.TXT\nPLUS1.BIN\nRANDOM.DAT\nTEXT.TXT\n");
  ExpectSame(dir + "/out/sub");
  Result list = Vexapack({"list", dir + "/INSTALL.EXE"});
  EXPECT_NE(list.out.find("RANDOM.DAT      20000  stored"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("TEXT.TXT        40000  compressed"), std::string::npos) << list.out;
}

TEST_F(RoundTrip, AScriptedInstallGivesBackTheBytesAndTheDates) {
  std::string c = dir + "/c";
  std::filesystem::create_directories(c);
  // Welcome, the directory as offered, the confirmation, and Esc for the
  // configuration program.
  testing_support::WriteFile(dir + "/keys.txt", Bytes{'E', 'N', 'T', 'E', 'R', '\n', 'E', 'N', 'T', 'E', 'R', '\n',
                                                      'E', 'N', 'T', 'E', 'R', '\n', 'E', 'S', 'C', '\n'});
  Result r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--keys", dir + "/keys.txt", "--drive", "C=" + c,
                                "--start", "C:\\", "--disk-free", "C=8,1000,512,2000", dir + "/INSTALL.EXE"});
  ASSERT_EQ(r.code, 0) << r.err;
  ExpectSame(c + "/VEXA");
}

// The real 16-bit installer reads what vexapack wrote. DOSBox keeps the
// host's time for written files, so only the bytes are compared.
TEST_F(RoundTrip, AnInstallerOnTheDosStubInstallsInDosbox) {
  std::string stub = testing_support::ToolPath("dos/VEXASTUB.EXE");
  if (!testing_support::Exists(stub) || !os::OnPath("dosbox"))
    GTEST_SKIP() << "no DOS stub or no DOSBox in this build";
  Result r = Vexapack({"build", "-o", dir + "/DOSINST.EXE", product});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string c = dir + "/c";
  std::filesystem::create_directories(c);
  testing_support::WriteFile(dir + "/keys.txt", Bytes{'E', 'N', 'T', 'E', 'R', '\n', 'E', 'N', 'T', 'E', 'R', '\n',
                                                      'E', 'N', 'T', 'E', 'R', '\n', 'E', 'S', 'C', '\n'});
  r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--dosbox", "--keys", dir + "/keys.txt", "--drive",
                         "C=" + c, "--start", "C:\\", dir + "/DOSINST.EXE"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const Source& s : sources) EXPECT_EQ(testing_support::ReadFile(c + "/VEXA/" + s.name), s.data) << s.name;
}

TEST(ExtractInstaller, WritesNothingFromADamagedInstaller) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "GOOD.TXT";
  f.data = testing_support::Text(100, 1);
  p.files.push_back(f);
  f.name = "..\\EVIL.TXT";
  p.files.push_back(f);
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/INSTALL.EXE", testing_support::Installer(p));
  std::filesystem::create_directories(dir + "/out");
  Result r = Vexapack({"extract", dir + "/INSTALL.EXE", "-C", dir + "/out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the name \"..\\EVIL.TXT\" is not an upper-case DOS 8.3 name; the installer fails it; nothing extracted"), std::string::npos)
      << r.err;
  EXPECT_TRUE(testing_support::Names(dir + "/out").empty());
}

// With --keep-going the files the installer fails are left out: a name that
// is no record name, the second record of a path. The rest comes out.
TEST(ExtractInstaller, KeepGoingSkipsWhatTheInstallerFails) {
  pack::Payload p;
  for (const char* name : {"GOOD.TXT", "a.txt", "GOOD.TXT", "OTHER.TXT"}) {
    pack::PayloadFile f;
    f.name = name;
    f.data = testing_support::Text(100, static_cast<uint32_t>(p.files.size()));
    p.files.push_back(f);
  }
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/INSTALL.EXE", testing_support::Installer(p));
  Result r = Vexapack({"extract", "--keep-going", dir + "/INSTALL.EXE", "-C", dir + "/out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the name \"a.txt\" is not an upper-case DOS 8.3 name"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("GOOD.TXT has the path of an earlier record"), std::string::npos) << r.err;
  EXPECT_EQ(testing_support::Names(dir + "/out"), (std::vector<std::string>{"GOOD.TXT", "OTHER.TXT"}));
  EXPECT_EQ(testing_support::ReadFile(dir + "/out/GOOD.TXT"), p.files[0].data);
}

}  // namespace

namespace {

// An existing file stops the whole extract unless --force is given.
TEST_F(RoundTrip, ExtractOverwritesOnlyWithForce) {
  std::string out = dir + "/out";
  std::filesystem::create_directories(out);
  testing_support::WriteFile(out + "/ONE.TXT", Bytes{'o', 'l', 'd'});
  Result r = Vexapack({"extract", dir + "/INSTALL.EXE", "-C", out});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, out + "/ONE.TXT: exists; nothing extracted (--force overwrites)\n");
  EXPECT_EQ(testing_support::Names(out), std::vector<std::string>{"ONE.TXT"});
  EXPECT_EQ(testing_support::ReadFile(out + "/ONE.TXT"), (Bytes{'o', 'l', 'd'}));
  r = Vexapack({"extract", "--force", dir + "/INSTALL.EXE", "-C", out});
  ASSERT_EQ(r.code, 0) << r.err;
  ExpectSame(out);
}

}  // namespace

namespace {

// A folder of the installer that exists in the target folder as a symbolic
// link, at any depth, stops the whole extract, --force or not: the files
// would land wherever the link points.
TEST(ExtractInstaller, WritesNothingThroughALinkInTheTargetFolder) {
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product";
  std::filesystem::create_directories(product + "/sound/sb16");
  testing_support::WriteFile(product + "/sound/sb16/SB16.DRV", testing_support::Text(100, 1));
  testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubExe());
  ASSERT_EQ(Vexapack({"build", "-o", dir + "/I.EXE", "--stub", dir + "/STUB.EXE", product}).code, 0);
  struct Case {
    const char* what;
    std::string real, link;
  } cases[] = {
      {"the folder", "out1", "SOUND"},
      {"the folder inside it", "out2/SOUND", "SB16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir + "/" + c.real, elsewhere = dir + "/elsewhere-" + c.real.substr(0, 4);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(elsewhere);
    std::error_code ec;
    std::filesystem::create_directory_symlink(elsewhere, out + "/" + c.link, ec);
    // Windows makes symbolic links only with a privilege (or in developer
    // mode), which a test run need not have.
    if (ec) GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
    for (const char* force : {"", "--force"}) {
      std::vector<std::string> args = {"extract", dir + "/I.EXE", "-C", dir + "/" + c.real.substr(0, 4)};
      if (*force) args.push_back(force);
      Result r = Vexapack(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.err, out + "/" + c.link +
                           ": is a symbolic link, and the installer's folder goes there; nothing extracted\n");
      EXPECT_TRUE(testing_support::Names(elsewhere).empty());
    }
  }
}

}  // namespace

namespace {

// An installer whose record names hold a control sequence (ESC [2J clears
// the terminal) and a byte that is no UTF-8.
struct UnsafeNames : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string installer = dir + "/I.EXE";
  void SetUp() override {
    pack::Payload payload;
    payload.checksums = false;
    payload.files.push_back(testing_support::DatedFile("\x1B[2JA.TXT", Bytes{'a'}));
    payload.files.push_back(testing_support::DatedFile("GOOD.TXT", Bytes{'g'}));
    payload.files.push_back(testing_support::DatedFile("\xFF.TXT", Bytes{'f'}));
    testing_support::WriteFile(installer, testing_support::Installer(payload));
  }
};

TEST_F(UnsafeNames, ToolsShowThemEscapedAndExtractRefusesThem) {
  Result list = Vexapack({"list", installer});
  EXPECT_NE(list.out.find("\\x1B[2JA.TXT"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\\xFF.TXT"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find('\x1B'), std::string::npos);

  Result refused = Vexapack({"extract", installer, "-C", dir + "/out"});
  EXPECT_EQ(refused.code, 1);
  // No record name (the one rule the installer follows too): named escaped
  // among the faults, and nothing is extracted.
  EXPECT_NE(refused.err.find(": the name \"\\x1B[2JA.TXT\" is not an upper-case DOS 8.3 name; the installer fails it\n"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find(": the name \"\\xFF.TXT\" is not an upper-case DOS 8.3 name; the installer fails it; "
                             "nothing extracted\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find('\x1B'), std::string::npos);
  EXPECT_FALSE(testing_support::Exists(dir + "/out/GOOD.TXT"));

  Result kept = Vexapack({"extract", "--keep-going", installer, "-C", dir + "/kept"});
  EXPECT_EQ(kept.code, 1);
  EXPECT_EQ(kept.out, "GOOD.TXT\n");
  EXPECT_EQ(testing_support::Names(dir + "/kept"), std::vector<std::string>{"GOOD.TXT"});
}

TEST(ShownArguments, AnArgumentInAMessageIsShownEscaped) {
  std::string dir = testing_support::ScratchDir();
  std::filesystem::create_directories(dir + "/out");
  std::filesystem::create_directories(dir + "/in");
  testing_support::WriteFile(dir + "/in/A.TXT", Bytes{'a'});
  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool bytes;  // an argument that is no UTF-8, which only a host of byte arguments can pass
  } cases[] = {
      {{"\x1B[2J"}, "vexapack: '\\x1B[2J' is not a command", false},
      {{"build", "-o", dir + "/out/I.EXE", "--maker", "\xFF\x1B", dir + "/in"},
       "--maker '\\xFF\\x1B': holds the character", true},
      {{"list", dir + "/\x1B[2J.EXE"}, dir + "/\\x1B[2J.EXE: cannot be read", false},
      {{"list", "a", "b\x1B"}, "vexapack: The following argument was not expected: b\\x1B", false},
  };
  for (const Case& c : cases) {
    if (c.bytes && !os::NamesAreBytes()) continue;
    Result r = Vexapack(c.args);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
  }
}

}  // namespace
