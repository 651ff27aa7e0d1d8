// vexapack.exe on Windows (under Wine here): what the Windows host does
// otherwise than POSIX, each case next to what the Linux build does with
// the same input: files read and written as bytes, replacing renames,
// paths compared as Windows compares them, UTF-8 names and texts, a path
// that begins with / is no option, paths past 260 characters, and the
// encoder's threads ending cleanly in every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_common/os/os.h"
#include "tests/file_bytes.h"
#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ProcessResult;
using testing_support::ReadFile;
using testing_support::Vexapack;
using testing_support::WriteFile;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The files below folder, through the seam (std::filesystem's folder
// listing stops at 260 characters here).
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> names, files;
  os::ListFolder(folder, &names);
  for (const std::string& name : names) {
    os::FileInfo info;
    os::Info(folder + "/" + name, &info);
    if (info.kind != os::Kind::kFolder) files.push_back(folder + "/" + name);
    for (const std::string& below : info.kind == os::Kind::kFolder ? FilesBelow(folder + "/" + name)
                                                                   : std::vector<std::string>{})
      files.push_back(below);
  }
  return files;
}

struct WindowsHost : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string app = dir + "/app";
  void SetUp() override {
    fs::create_directories(fs::u8path(app));
    WriteFile(app + "/CRLF.TXT", AsBytes("one\r\ntwo\r\n\x1a"));
    WriteFile(app + "/TEXT.TXT", testing_support::Text(200000, 3));
  }
  ProcessResult Build(const std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"build", "-q", "--config-program", "none", "-o", output};
    args.insert(args.end(), extra.begin(), extra.end());
    return Vexapack(args);
  }
};

// Text with CR LF line ends and a Ctrl-Z packs and extracts as the bytes
// it is (a file opened in text mode would lose the CRs and stop at the
// Ctrl-Z), over files already there with --force, and a rebuild replaces
// the installer.
TEST_F(WindowsHost, FilesAreBytesAndRenamesReplace) {
  ProcessResult r = Build(dir + "/I.EXE", {app});
  ASSERT_EQ(r.code, 0) << r.err;
  Bytes first = ReadFile(dir + "/I.EXE");
  r = Build(dir + "/I.EXE", {app});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadFile(dir + "/I.EXE") == first);
  WriteFile(dir + "/x/CRLF.TXT", {});
  fs::create_directories(fs::u8path(dir + "/x"));
  WriteFile(dir + "/x/CRLF.TXT", AsBytes("older"));
  r = Vexapack({"extract", "--force", dir + "/I.EXE", "-C", dir + "/x"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadFile(dir + "/x/CRLF.TXT") == AsBytes("one\r\ntwo\r\n\x1a"));
  EXPECT_TRUE(ReadFile(dir + "/x/TEXT.TXT") == ReadFile(app + "/TEXT.TXT"));
}

// The output inside the folder it packs is refused however the path is
// spelt: with \ and in other case.
TEST_F(WindowsHost, AnOutputAmongTheInputsIsFoundWithEitherSeparatorAndAnyCase) {
  const std::string spellings[] = {app + "\\SELF.EXE", dir + "\\APP\\self.exe", dir + "/App/Self.Exe"};
  for (const std::string& output : spellings) {
    ProcessResult r = Build(output, {app});
    EXPECT_EQ(r.code, 1) << output;
    EXPECT_NE(r.err.find(output + ": would be written among the files it packs"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(fs::u8path(app + "/SELF.EXE")));
  }
}

// UTF-8 arguments reach the program whatever the code page, and UTF-8
// names are read: the same installer as the Linux build makes of them.
TEST_F(WindowsHost, NamesAndTextsAreUtf8) {
  std::string folder = dir + "/na\xc3\xafve";
  fs::create_directories(fs::u8path(folder));
  WriteFile(folder + "/\xc3\x9c" "ber.txt", AsBytes("hello\r\n"));
  ProcessResult r = Build(dir + "/N.EXE", {"--rename", "--product", "Caf\xc3\xa9", "--date", "1995-06-01T12:00:00",
                                           folder});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\xc3\x9c" "ber.txt -> BER~1.TXT"), std::string::npos) << r.out;
  r = Vexapack({"list", dir + "/N.EXE"});
  EXPECT_NE(r.out.find("Product:           Caf\xc3\xa9"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BER~1.TXT"), std::string::npos) << r.out;
}

// A path that begins with / (here the scratch folder without its drive,
// from a working folder on that drive) is a path, not a Windows-style
// option. Wine takes such a path as a Unix one first: there the folder is
// below the Wine prefix's drive_c.
TEST_F(WindowsHost, ASlashBeginsAPathNotAnOption) {
  std::string driveless = app.substr(app.find(':') + 1);
  ASSERT_EQ(driveless[0], '/');
  const char* wine = std::getenv("WINEPREFIX");
  if (wine) driveless = fs::u8path(wine).generic_u8string() + "/drive_c" + driveless;
  fs::path was = fs::current_path();
  fs::current_path(fs::u8path(dir));
  ProcessResult r = Build("I.EXE", {driveless});
  fs::current_path(was);
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vexapack({"list", dir + "/I.EXE"});
  EXPECT_NE(r.out.find("CRLF.TXT"), std::string::npos) << r.out;
}

// Folders past 260 characters are packed and extracted; an extract that
// fails there leaves no temporary file behind.
TEST_F(WindowsHost, PathsPastTwoHundredSixtyCharactersWork) {
  std::string deep = dir + "/deep";
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(50, static_cast<char>('a' + i));
  ASSERT_GT(deep.size(), 300u);
  fs::create_directories(fs::u8path(deep));
  WriteFile(deep + "/FILE.TXT", AsBytes("deep\r\n"));
  ASSERT_TRUE(ReadFile(deep + "/FILE.TXT") == AsBytes("deep\r\n"));
  ProcessResult r = Build(dir + "/DEEP.EXE", {"--rename", dir + "/deep"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string into = deep + "/x";
  r = Vexapack({"extract", dir + "/DEEP.EXE", "-C", into});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string extracted = into + "/AAAAAA~1/BBBBBB~1/CCCCCC~1/DDDDDD~1/EEEEEE~1/FFFFFF~1/FILE.TXT";
  EXPECT_TRUE(ReadFile(extracted) == AsBytes("deep\r\n")) << r.out;
  // A folder where the file goes: the rename fails, the temporary file goes.
  std::string blocked = deep + "/y";
  fs::create_directories(fs::u8path(blocked + "/AAAAAA~1/BBBBBB~1/CCCCCC~1/DDDDDD~1/EEEEEE~1/FFFFFF~1/FILE.TXT"));
  r = Vexapack({"extract", "--force", dir + "/DEEP.EXE", "-C", blocked});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(FilesBelow(blocked), std::vector<std::string>{});
}

// The encoder's worker threads end without destructors at thread exit:
// the same product built again and again, eight at a time, gives the same
// bytes and exit 0 every time.
TEST_F(WindowsHost, EveryBuildOfTheSameProductGivesTheSameBytes) {
  ProcessResult r = Build(dir + "/REF.EXE", {"-j", "4", "--date", "1995-06-01T12:00:00", app});
  ASSERT_EQ(r.code, 0) << r.err;
  Bytes reference = ReadFile(dir + "/REF.EXE");
  const int kBuilds = 200, kAtOnce = 8;
  for (int round = 0; round < kBuilds / kAtOnce; ++round) {
    std::vector<testing_support::StartedProcess> started;
    for (int i = 0; i < kAtOnce; ++i)
      started.push_back(testing_support::StartProcess(
          {testing_support::ToolPath("vexapack"), "build", "-q", "--config-program", "none", "-j", "4", "--date",
           "1995-06-01T12:00:00", "-o", dir + "/B" + std::to_string(i) + ".EXE", app}));
    for (int i = 0; i < kAtOnce; ++i) {
      ProcessResult b = testing_support::FinishProcess(started[static_cast<size_t>(i)]);
      ASSERT_EQ(b.code, 0) << "build " << round * kAtOnce + i << ": " << b.err;
      ASSERT_TRUE(ReadFile(dir + "/B" + std::to_string(i) + ".EXE") == reference) << "build " << round * kAtOnce + i;
      fs::remove(fs::u8path(dir + "/B" + std::to_string(i) + ".EXE"));
    }
  }
}

}  // namespace
