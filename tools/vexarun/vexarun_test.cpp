// vexarun as a user runs it: headless runs with key scripts and captures,
// and its own exit codes.
#include <gtest/gtest.h>

#include "tests/test_machine.h"
#include "tools/vexapack/tool_process_test.h"

namespace {

using namespace testing_support;

struct RunFolder {
  std::string dir, installer, c, keys;
};

RunFolder Prepare(const std::string& keys, int files = 2) {
  RunFolder s;
  s.dir = ScratchDir();
  s.installer = s.dir + "/INSTALL.EXE";
  s.c = s.dir + "/c";
  s.keys = s.dir + "/keys.txt";
  std::filesystem::create_directories(s.c);
  pack::Payload p;
  p.requiredKb = 640;
  for (int i = 0; i < files; ++i) {
    pack::PayloadFile f;
    f.name = "F" + std::to_string(i) + ".TXT";
    f.data = Text(3000, i);
    f.compress = i % 2 == 1;
    p.files.push_back(f);
  }
  WriteFile(s.installer, Installer(p));
  WriteFile(s.keys, Bytes(keys.begin(), keys.end()));
  return s;
}

tool_process::Result Vexarun(std::vector<std::string> args) {
  args.insert(args.begin(), tool_process::Tool("vexarun"));
  return tool_process::Run(args);
}

TEST(Vexarun, HeadlessRunWithCapturesAtEveryTypedLineAndTheEnd) {
  RunFolder s = Prepare("ENTER\nENTER\nENTER\nESC\n");
  tool_process::Result r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--start", "C:\\", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(s.c + "/VEXA/F1.TXT"), Text(3000, 1));
  for (int n = 1; n <= 5; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", n);
    EXPECT_EQ(ReadFile(s.dir + "/shots/" + name + ".scr").size(), 4004u) << n;
    Bytes txt = ReadFile(s.dir + "/shots/" + name + ".txt");
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 25) << n;
  }
  EXPECT_FALSE(Exists(s.dir + "/shots/0006.scr"));
  // The last capture is the cleared screen with the normal cursor at (1, 1).
  Bytes last = ReadFile(s.dir + "/shots/0005.scr");
  EXPECT_EQ(last[4000], 1);
  EXPECT_EQ(last[4001], 1);
  EXPECT_EQ(last[4002], 2);
  // The shade of the frame is the CP437 medium shade in the text form.
  Bytes first = ReadFile(s.dir + "/shots/0001.txt");
  EXPECT_NE(std::string(first.begin(), first.end()).find("\u2592"), std::string::npos);
}

TEST(Vexarun, DiskFreeSetsWhatTheInstallerMeasures) {
  // 70 clusters of 4 sectors of 512 bytes: 140K against 640K required.
  RunFolder s = Prepare("ENTER\nENTER\nESC\n");
  tool_process::Result r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--disk-free", "C=4,70,512,1000", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  Bytes warning = ReadFile(s.dir + "/shots/0003.txt");
  std::string text(warning.begin(), warning.end());
  EXPECT_NE(text.find("requires around 640K of free"), std::string::npos) << text;
  EXPECT_NE(text.find("there is only 140K free."), std::string::npos) << text;
}

TEST(Vexarun, ExitCodes) {
  RunFolder s = Prepare("ENTER\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"--keys", s.keys, "--drive", "C=" + s.c, s.installer}, 65, "key script ran out"},
      {{"--keys", s.keys, "--drive", "C=" + s.c, s.installer, "--", "/X"}, 1, ""},
      {{"--keys", s.keys, "--drive", "C", s.installer}, 64, "--drive C: expected X=DIR"},
      {{"--keys", s.keys, "--drive", "C=/nonexistent/vexa", s.installer}, 64, "/nonexistent/vexa"},
      {{"--keys", s.keys, "--disk-free", "C=1,2,3", s.installer}, 64, "--disk-free"},
      {{"--keys", s.dir + "/none.txt", s.installer}, 64, "none.txt"},
      {{"--keys", s.keys, s.dir + "/MISSING.EXE"}, 64, "MISSING.EXE: cannot be read"},
      {{"--bogus", s.installer}, 64, "--bogus"},
  };
  for (const Case& c : cases) {
    tool_process::Result r = Vexarun(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  WriteFile(s.keys, {'E', 'N', 'T', 'R', '\n'});
  tool_process::Result r = Vexarun({"--keys", s.keys, s.installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("line 1: unknown key 'ENTR'"), std::string::npos) << r.err;
}

TEST(Vexarun, UsageHelpVersion) {
  tool_process::Result r = Vexarun({});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("Usage: vexarun"), std::string::npos) << r.err;
  r = Vexarun({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Usage: vexarun"), std::string::npos) << r.out;
  r = Vexarun({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "vexarun 1.0.0\n");
}

TEST(Vexarun, AProgramWithoutPayloadEndsWithZeroAndSaysSo) {
  RunFolder s = Prepare("ESC\n");
  std::string plain = s.dir + "/PLAIN.EXE";
  WriteFile(plain, StubExe());
  tool_process::Result r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, plain});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "vexarun: " + plain + ": no installer payload found; the installer ends with exit code 0\n");
  // An installer says nothing of the kind.
  r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, s.installer});
  EXPECT_EQ(r.err.find("no installer payload"), std::string::npos) << r.err;
}

}  // namespace
