// vexarun as a user runs it: headless runs with key scripts and captures,
// and its own exit codes.
#include <gtest/gtest.h>

#include "tests/test_machine.h"
#include "tools/vexapack/tool_process_test.h"
#include "tools/vexarun/readme_example_test.h"

namespace {

using namespace testing_support;

// Everything lies under dir: c is the host directory that the tests map as drive C:, and keys is
// the key script passed to --keys.
struct RunFolder {
  std::string dir, installer, c, keys;
};

// Builds the folder for one test. The payload holds F0.TXT, F1.TXT and so on, 3000 bytes of text
// each, and asks for 640K of disk space. A non-empty config is added last as CONFIG.EXE with those
// exact bytes; an empty one adds no such file.
RunFolder Prepare(const std::string& keys, int files = 2, const std::string& config = "") {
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
    // Odd-numbered files ask for compression. With the default two files F0 is plain and F1
    // compressed, so a test that reads F1.TXT back also covers unpacking.
    f.compress = i % 2 == 1;
    p.files.push_back(f);
  }
  if (!config.empty()) p.files.push_back(DatedFile("CONFIG.EXE", Bytes(config.begin(), config.end())));
  WriteFile(s.installer, Installer(p));
  WriteFile(s.keys, Bytes(keys.begin(), keys.end()));
  return s;
}

// Takes the arguments by value because the tool's path is inserted in front; the caller's list,
// such as a table row, stays as it was.
tool_process::Result Vexarun(std::vector<std::string> args) {
  args.insert(args.begin(), tool_process::Tool("vexarun"));
  return tool_process::Run(args);
}

TEST(Vexarun, HeadlessRunWithCapturesAtEveryTypedLineAndTheEnd) {
  RunFolder s = Prepare("ENTER\nENTER\nENTER\nESC\n");
  // The captures of an earlier, longer run go; other files stay.
  std::filesystem::create_directories(s.dir + "/shots/0007.txt");
  // Numbered .scr, .txt and .png files count as captures, even with five digits. Another
  // extension, a name without a number, or a directory with a capture's name (0007.txt above) must
  // survive.
  for (const char* name : {"0001.scr", "0006.scr", "0006.txt", "0009.txt", "0006.png", "10000.scr", "NOTES.TXT", "0006.bak"})
    WriteFile(s.dir + "/shots/" + name, {'o', 'l', 'd'});
  tool_process::Result r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--start", "C:\\", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(s.c + "/VEXA/F1.TXT"), Text(3000, 1));
  // Four key lines give captures 1 to 4 and the end of the run gives the fifth, so 0006 and up can
  // only be leftovers.
  for (int n = 1; n <= 5; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", n);
    // 80 x 25 cells of two bytes make 4000, and four more bytes follow with the cursor. The
    // three-byte "old" file planted as 0001.scr would fail here if it were not replaced.
    EXPECT_EQ(ReadFile(s.dir + "/shots/" + name + ".scr").size(), 4004u) << n;
    Bytes txt = ReadFile(s.dir + "/shots/" + name + ".txt");
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 25) << n;
  }
  for (const char* name : {"0006.scr", "0006.txt", "0006.png", "0009.txt", "10000.scr"}) EXPECT_FALSE(Exists(s.dir + "/shots/" + name)) << name;
  for (const char* name : {"NOTES.TXT", "0006.bak", "0007.txt"}) EXPECT_TRUE(Exists(s.dir + "/shots/" + name)) << name;
  // The last capture is the cleared screen with the normal cursor at (1, 1).
  Bytes last = ReadFile(s.dir + "/shots/0005.scr");
  // The cursor bytes start right after the cells, at offset 4000: two for the position, then its
  // shape.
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
  // 4 x 70 x 512 is 143360 bytes, which is 140K. Using the last number, 1000, in place of 70 would
  // give 2000K and no warning.
  tool_process::Result r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--disk-free", "C=4,70,512,1000", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  // Captures are numbered by script line, so 0003 belongs to ESC, the third line.
  Bytes warning = ReadFile(s.dir + "/shots/0003.txt");
  std::string text(warning.begin(), warning.end());
  EXPECT_NE(text.find("requires around 640K of free"), std::string::npos) << text;
  EXPECT_NE(text.find("there is only 140K free."), std::string::npos) << text;
}

TEST(Vexarun, ExitCodes) {
  RunFolder s = Prepare("ENTER\n");
  // err is a part of the expected error output, and an empty one matches anything. Bad options and
  // unusable paths give 64, a script that ends too early gives 65, and the /X after "--" leads to
  // 1. The --screens rows fail because a regular file cannot serve as a directory and /proc takes
  // no new ones.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"--keys", s.keys, "--drive", "C=" + s.c, s.installer}, 65, "key script ran out"},
      {{"--keys", s.keys, "--drive", "C=" + s.c, s.installer, "--", "/X"}, 1, ""},
      {{"--keys", s.keys, "--drive", "C", s.installer}, 64, "--drive C: expected X=DIR"},
      {{"--keys", s.keys, "--drive", "C=/nonexistent/vexa", s.installer}, 64, "/nonexistent/vexa"},
      {{"--keys", s.keys, "--disk-free", "C=1,2,3", s.installer}, 64, "--disk-free"},
      {{"--keys", s.dir + "/none.txt", s.installer}, 64, "none.txt"},
      {{"--keys", s.keys, s.dir + "/MISSING.EXE"}, 64, "MISSING.EXE: cannot be read"},
      {{"--keys", s.keys, "--screens", s.keys, s.installer}, 64, "--screens " + s.keys + ": cannot be written"},
      {{"--keys", s.keys, "--screens", "/proc/vexa", s.installer}, 64, "--screens /proc/vexa: cannot be written"},
      {{"--dosbox", "--keys", s.keys, "--screens", s.keys + "/x", s.installer}, 64, "--screens"},
      {{"--bogus", s.installer}, 64, "--bogus"},
  };
  for (const Case& c : cases) {
    tool_process::Result r = Vexarun(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // Rewritten after the loop because the rows above share this file and need a script that parses.
  WriteFile(s.keys, {'E', 'N', 'T', 'R', '\n'});
  tool_process::Result r = Vexarun({"--keys", s.keys, s.installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("line 1: unknown key 'ENTR'"), std::string::npos) << r.err;
}

TEST(Vexarun, StartsNoProgramFromThePayloadUnlessAskedTo) {
  // A configuration program that writes outside every mapped drive.
  std::string outside = ScratchDir() + "/RAN";
  // The payload program is a shell script under an .EXE name. If it runs, it leaves the file RAN
  // and ends with 7, a code that can be told from the installer's own 0.
  RunFolder s = Prepare("ENTER\nENTER\nENTER\nENTER\n", 2, "#!/bin/sh\necho ran > " + outside + "\nexit 7\n");
  struct Case {
    bool allow;
    int code;
    const char* err;
  } cases[] = {
      {false, 0, "vexarun: did not start C:\\VEXA\\CONFIG.EXE: programs from an installer run on this machine "
                 "only with --run-host-programs\n"},
      {true, 7, ""},
  };
  // The refusing case must come first: RAN is not removed between passes, so after an allowed run
  // it would still exist. Both passes also install into the same C: directory.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allow);
    std::vector<std::string> args = {"--keys", s.keys, "--drive", "C=" + s.c, "--start", "C:\\", s.installer};
    if (c.allow) args.insert(args.begin(), "--run-host-programs");
    tool_process::Result r = Vexarun(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // Compared whole, so the refusal is the sole error output of the first pass and the second
    // prints none.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Exists(outside), c.allow);
    EXPECT_EQ(ReadFile(s.c + "/VEXA/F1.TXT"), Text(3000, 1));
  }
}

TEST(Vexarun, TheReadmeExampleWorksAsWritten) {
  readme_example::Example e = readme_example::Read();
  // Without these checks an example that yields no commands would skip the loop and pass.
  ASSERT_FALSE(e.keys.empty());
  ASSERT_FALSE(e.commands.empty());
  for (const std::string& command : e.commands) {
    if (command.find("--dosbox") != std::string::npos) continue;  // in the DOSBox tests
    SCOPED_TRACE(command);
    readme_example::Ran ran = readme_example::RunAsWritten(e, command);
    EXPECT_EQ(ran.result.code, 0) << ran.result.err;
    // Installed on D: and stopped after the third file.
    EXPECT_EQ(tool_process::Names(ran.dir + "/tmp/d/VEXA"),
              (std::vector<std::string>{"CHANGES.TXT", "DRIVERS.LST", "FAQ.TXT"}));
    EXPECT_TRUE(Exists(ran.dir + "/shots/0001.scr"));
  }
}

TEST(Vexarun, UsageHelpVersion) {
  // A call without arguments is an error, so the usage goes to the error output with 64; --help
  // prints it to standard output with 0.
  tool_process::Result r = Vexarun({});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("Usage: vexarun"), std::string::npos) << r.err;
  r = Vexarun({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Usage: vexarun"), std::string::npos) << r.out;
  r = Vexarun({"--version"});
  EXPECT_EQ(r.code, 0);
  // An exact match, so a change of the version number has to be made here too.
  EXPECT_EQ(r.out, "vexarun 1.0.0\n");
}

TEST(Vexarun, AProgramWithoutPayloadEndsWithZeroAndSaysSo) {
  RunFolder s = Prepare("ESC\n");
  std::string plain = s.dir + "/PLAIN.EXE";
  WriteFile(plain, StubExe());
  tool_process::Result r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, plain});
  // The code is 0 although nothing was installed, so the message is what tells the user.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "vexarun: " + plain + ": no installer payload found; the installer ends with exit code 0\n");
  // An installer says nothing of the kind.
  r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, s.installer});
  // Only the absence of the message matters here; the exit code of this run is not checked.
  EXPECT_EQ(r.err.find("no installer payload"), std::string::npos) << r.err;
}

}  // namespace
