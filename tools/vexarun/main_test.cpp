// vexarun as a user runs it: headless runs with key scripts and captures,
// and its own exit codes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/test_machine.h"
#include "tests/tool_process.h"
#include "tests/manual_example.h"

namespace {

using namespace testing_support;

struct RunFolder {
  std::string dir, installer, c, keys;
};

// Writes an installer and a key script into a scratch folder and makes an empty folder for C:. The
// payload is F0.TXT, F1.TXT and so on, 3000 bytes each, with text made from the number; a config
// that is not empty follows as CONFIG.EXE.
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
    // Odd numbers are compressed: with the default two files F0.TXT is stored and F1.TXT
    // compressed, so the tests that read F1.TXT back also check the unpacking.
    f.compress = i % 2 == 1;
    p.files.push_back(f);
  }
  if (!config.empty()) p.files.push_back(DatedFile("CONFIG.EXE", Bytes(config.begin(), config.end())));
  WriteFile(s.installer, Installer(p));
  WriteFile(s.keys, Bytes(keys.begin(), keys.end()));
  return s;
}

testing_support::ProcessResult Vexarun(std::vector<std::string> args) {
  args.insert(args.begin(), testing_support::ToolPath("vexarun"));
  return testing_support::RunProcess(args);
}

TEST(Vexarun, HeadlessRunWithCapturesAtEveryTypedLineAndTheEnd) {
  RunFolder s = Prepare("ENTER\nENTER\nENTER\nESC\n");
  // The captures of an earlier, longer run go; other files stay.
  std::filesystem::create_directories(s.dir + "/shots/0007.txt");
  // The new run makes five captures, so 0001.scr is written over, while the files numbered 0006,
  // 0009 and 10000 vanish only if vexarun removes them. 0006.bak has a capture's number with
  // another ending, and 0007.txt is a folder; both have to stay.
  for (const char* name : {"0001.scr", "0006.scr", "0006.txt", "0009.txt", "0006.png", "10000.scr", "NOTES.TXT", "0006.bak"})
    WriteFile(s.dir + "/shots/" + name, {'o', 'l', 'd'});
  testing_support::ProcessResult r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--start", "C:\\", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(s.c + "/VEXA/F1.TXT"), Text(3000, 1));
  // Four key lines give four captures, and the end of the run gives the fifth.
  for (int n = 1; n <= 5; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "%04d", n);
    // A capture is 80 by 25 cells of two bytes, 4000 bytes, and four bytes after them, of which
    // the cursor checks below read the first three.
    EXPECT_EQ(ReadFile(s.dir + "/shots/" + name + ".scr").size(), 4004u) << n;
    Bytes txt = ReadFile(s.dir + "/shots/" + name + ".txt");
    EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 25) << n;
  }
  for (const char* name : {"0006.scr", "0006.txt", "0006.png", "0009.txt", "10000.scr"}) EXPECT_FALSE(Exists(s.dir + "/shots/" + name)) << name;
  for (const char* name : {"NOTES.TXT", "0006.bak", "0007.txt"}) EXPECT_TRUE(Exists(s.dir + "/shots/" + name)) << name;
  // The last capture is the cleared screen with the normal cursor at (1, 1).
  Bytes last = ReadFile(s.dir + "/shots/0005.scr");
  EXPECT_EQ(last[4000], 1);
  EXPECT_EQ(last[4001], 1);
  EXPECT_EQ(last[4002], 2);
  // The shade of the frame is the CP437 medium shade in the text form.
  Bytes first = ReadFile(s.dir + "/shots/0001.txt");
  // The text form is UTF-8, so the shade is looked for as U+2592 and not as its single CP437 byte.
  EXPECT_NE(std::string(first.begin(), first.end()).find("\u2592"), std::string::npos);
}

// The host engine runs the file named, from where it lies: another
// product's INSTALL.EXE as A:, an A: without the name, the installer in a
// folder below A:'s. A file that no DOS name reaches is refused in one line.
TEST(Vexarun, TheFileNamedRunsFromTheDriveThatHoldsIt) {
  RunFolder s = Prepare("ENTER\nENTER\nENTER\nESC\n");
  // This installer carries F0.TXT alone. If vexarun ran the INSTALL.EXE it finds on A: instead of
  // the file named, F1.TXT would be missing from the result.
  RunFolder other = Prepare("ENTER\n", 1);
  WriteFile(other.dir + "/F9.TXT", Text(10, 9));
  std::filesystem::rename(other.installer, other.dir + "/INSTALL.EXE");
  std::string top = ScratchDir(), below = top + "/SETUP/DISK1";
  std::filesystem::create_directories(below);
  std::filesystem::copy_file(s.installer, below + "/INSTALL.EXE");
  std::string blank = s.dir + "/INSTALL.V2.EXE";
  std::filesystem::copy_file(s.installer, blank);
  struct Case {
    const char* what;
    std::string a, installer;
    int code;
  } cases[] = {
      {"another product's INSTALL.EXE as A:", other.dir, s.installer, 0},
      {"an A: without the name", ScratchDir(), s.installer, 0},
      {"the installer in a folder below A:'s", top, below + "/INSTALL.EXE", 0},
      {"a name DOS cannot hold (two dots)", s.c, blank, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new destination for each case, so files installed by an earlier one cannot satisfy the
    // checks.
    std::string dest = ScratchDir();
    testing_support::ProcessResult r = Vexarun(
        {"--keys", s.keys, "--drive", "A=" + c.a, "--drive", "C=" + dest, "--start", "C:\\", c.installer});
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 0) {
      EXPECT_EQ(ReadFile(dest + "/VEXA/F1.TXT"), Text(3000, 1));
      EXPECT_FALSE(Exists(dest + "/VEXA/F9.TXT"));
    } else {
      EXPECT_EQ(r.err, "vexarun: " + blank + ": no drive reaches this file by a DOS name\n");
      EXPECT_FALSE(Exists(dest + "/VEXA"));
    }
  }
}

TEST(Vexarun, DiskFreeSetsWhatTheInstallerMeasures) {
  // 70 clusters of 4 sectors of 512 bytes: 140K against 640K required.
  RunFolder s = Prepare("ENTER\nENTER\nESC\n");
  testing_support::ProcessResult r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                    "C=" + s.c, "--disk-free", "C=4,70,512,1000", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  Bytes warning = ReadFile(s.dir + "/shots/0003.txt");
  std::string text(warning.begin(), warning.end());
  EXPECT_NE(text.find("requires around 640K of free"), std::string::npos) << text;
  EXPECT_NE(text.find("there is only 140K free."), std::string::npos) << text;
}

// --drive X=DIR:ro write-protects the drive: the folder cannot be made,
// and nothing is written; an image cannot be write-protected.
TEST(Vexarun, AWriteProtectedDriveIsWrittenNothing) {
  RunFolder s = Prepare("ENTER\nENTER\nESC\n");
  testing_support::ProcessResult r = Vexarun({"--keys", s.keys, "--screens", s.dir + "/shots", "--drive",
                                              "C=" + s.c + ":ro", s.installer});
  EXPECT_EQ(r.code, 0) << r.err;
  Bytes warning = ReadFile(s.dir + "/shots/0003.txt");
  EXPECT_NE(std::string(warning.begin(), warning.end()).find("WARNING !"), std::string::npos);
  // Stronger than a look for VEXA alone: no file or folder of any name may be left on the drive.
  EXPECT_TRUE(std::filesystem::is_empty(s.c));
  r = Vexarun({"--dosbox", "--keys", s.keys, "--drive", "A=" + s.installer + ":ro", "A:\\INSTALL.EXE"});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("cannot write-protect a disk image"), std::string::npos) << r.err;
}

TEST(Vexarun, ExitCodes) {
  // One ENTER is too little for a whole run, so the first case below uses up the script and gets
  // 65.
  RunFolder s = Prepare("ENTER\n");
  // 64 stands for a command line or input file refused before the run, 65 for a script that ends
  // too early, and 1 comes back for the argument /X. Folders and /dev/zero are refused by their
  // kind; /dev/zero has no end, so reading it first would never finish.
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
      {{"--keys", s.keys, s.dir}, 64, "vexarun: " + s.dir + ": is not a regular file\n"},
      {{"--dosbox", "--keys", s.keys, s.dir}, 64, "vexarun: " + s.dir + ": is not a regular file\n"},
      {{"--keys", s.dir, s.installer}, 64, "vexarun: --keys " + s.dir + ": is not a regular file\n"},
      {{"--keys", "/dev/zero", s.installer}, 64, "vexarun: --keys /dev/zero: is not a regular file\n"},
      {{"--keys", s.keys, "--screens", s.keys, s.installer}, 64, "--screens " + s.keys + ": cannot be written"},
      {{"--keys", s.keys, "--screens", "/proc/vexa", s.installer}, 64, "--screens /proc/vexa: cannot be written"},
      {{"--dosbox", "--keys", s.keys, "--screens", s.keys + "/x", s.installer}, 64, "--screens"},
      {{"--bogus", s.installer}, 64, "--bogus"},
  };
  for (const Case& c : cases) {
    testing_support::ProcessResult r = Vexarun(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    // An empty err is found in any text, so the /X case checks only its exit code.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // A run refused before it starts leaves an earlier run's captures.
  std::string shots = s.dir + "/shots";
  std::filesystem::create_directories(shots);
  WriteFile(shots + "/0001.scr", {'o', 'l', 'd'});
  ASSERT_TRUE(Exists(shots + "/0001.scr"));
  // main prepares the captures folder after the configuration and the installer have been read,
  // and preparing it removes old captures. Both runs fail earlier, one on the installer and one on
  // the key script, so the old file must survive.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--keys", s.keys, "--screens", shots, s.dir + "/MISSING.EXE"},
           {"--keys", s.dir + "/none.txt", "--screens", shots, s.installer}}) {
    testing_support::ProcessResult r = Vexarun(args);
    EXPECT_EQ(r.code, 64) << args.back() << " " << r.err;
    EXPECT_TRUE(Exists(shots + "/0001.scr")) << args[1] << " " << args.back();
  }
  WriteFile(s.keys, {'E', 'N', 'T', 'R', '\n'});
  testing_support::ProcessResult r = Vexarun({"--keys", s.keys, s.installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_NE(r.err.find("line 1: unknown key 'ENTR'"), std::string::npos) << r.err;
  // Disk lines name a drive and a disk that the drives have.
  std::string a = "A=" + s.dir + "," + s.c;
  // The second case maps only C:, and its message counts one disk in A:, so A: exists without a
  // --drive of its own. In the last case the comma promises a second disk whose name is empty, and
  // the --drive itself is refused.
  struct DiskCase {
    std::string keys, drive, err;
  } disks[] = {
      {"disk A: 3\n", a, "line 1: drive A: has 2 disks, not 3"},
      {"ENTER\ndisk A: 2\n", "C=" + s.c, "line 2: drive A: has 1 disk, not 2"},
      {"disk B: 1\n", a, "line 1: drive B: is not mapped"},
      {"disk A: 1\n", "A=" + s.dir + ",", "expected X=DIR or X=DISK1,DISK2"},
  };
  for (const DiskCase& d : disks) {
    WriteFile(s.keys, Bytes(d.keys.begin(), d.keys.end()));
    r = Vexarun({"--keys", s.keys, "--drive", d.drive, s.installer});
    EXPECT_EQ(r.code, 64) << d.keys;
    EXPECT_NE(r.err.find(d.err), std::string::npos) << r.err;
  }
}

TEST(Vexarun, StartsNoProgramFromThePayloadUnlessAskedTo) {
  // A configuration program that writes outside every mapped drive, and
  // one for DOS, which only DOSBox runs.
  std::string outside = ScratchDir() + "/RAN";
  // The four bytes MZ#! mark a program that runs on the host, as SayRefusedProgram in main.cpp
  // tells it from a DOS one. The script exits with 7 so that its code can be recognized as the
  // run's exit code when it is allowed.
  std::string script = "MZ#!/bin/sh\necho ran > " + outside + "\nexit 7\n";
  // 64 bytes with zeros after MZ, where the script has #!, so this one counts as a DOS program.
  std::string dosProgram = std::string("MZ") + std::string(62, '\0');
  struct Case {
    const std::string& config;
    bool allow;
    int code;
    const char* err;
  } cases[] = {
      {script, false, 0, "vexarun: did not start C:\\VEXA\\CONFIG.EXE: programs from an installer run on this machine "
                         "only with --run-host-programs\n"},
      {script, true, 7, ""},
      {dosProgram, false, 0, "vexarun: did not start C:\\VEXA\\CONFIG.EXE: it is a DOS program, which the host engine "
                             "does not run; vexarun --dosbox runs the installer and it in DOSBox\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // The mark of an earlier case would make a refused program look started.
    std::filesystem::remove(outside);
    RunFolder s = Prepare("ENTER\nENTER\nENTER\nENTER\n", 2, c.config);
    std::vector<std::string> args = {"--keys", s.keys, "--drive", "C=" + s.c, "--start", "C:\\", s.installer};
    if (c.allow) args.insert(args.begin(), "--run-host-programs");
    testing_support::ProcessResult r = Vexarun(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Exists(outside), c.allow);
    EXPECT_EQ(ReadFile(s.c + "/VEXA/F1.TXT"), Text(3000, 1));
  }
}

TEST(Vexarun, TheManualExampleWorksAsWritten) {
  testing_support::ManualExample e = testing_support::ReadManualExample();
  // An example read as empty would let the loop below pass without running a thing, so this stops
  // the test.
  ASSERT_FALSE(e.keys.empty());
  ASSERT_FALSE(e.commands.empty());
  for (const std::string& command : e.commands) {
    if (command.find("--dosbox") != std::string::npos) continue;  // in the DOSBox tests
    SCOPED_TRACE(command);
    testing_support::RanExample ran = testing_support::RunAsWritten(e, command);
    EXPECT_EQ(ran.result.code, 0) << ran.result.err;
    // Installed on D: and stopped after the third file.
    EXPECT_EQ(testing_support::Names(ran.dir + "/tmp/d/VEXA"),
              (std::vector<std::string>{"CHANGES.TXT", "DRIVERS.LST", "FAQ.TXT"}));
    EXPECT_TRUE(Exists(ran.dir + "/shots/0001.scr"));
  }
}

TEST(Vexarun, UsageHelpVersion) {
  testing_support::ProcessResult r = Vexarun({});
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
  testing_support::ProcessResult r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, plain});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "vexarun: " + plain + ": no installer payload found; the installer ends with exit code 0\n");
  // An installer says nothing of the kind, nor does one cut inside its first
  // file, whose MZ header now runs past the file's end: the installer finds
  // its payload, fails the file and ends with 4.
  r = Vexarun({"--keys", s.keys, "--drive", "C=" + s.c, s.installer});
  EXPECT_EQ(r.err.find("no installer payload"), std::string::npos) << r.err;
  Bytes cut = ReadFile(s.installer);
  // Leaves 238 bytes, fewer than the 3000 that F0.TXT alone takes as a stored file, so the headers
  // survive and the data does not.
  cut.resize(28 + 88 + 22 + 100);
  WriteFile(s.dir + "/CUT.EXE", cut);
  // Enough ENTERs that the run ends on the damaged file and not with 65 for a script that ran out.
  std::string enter = "ENTER\nENTER\nENTER\nENTER\n";
  WriteFile(s.dir + "/enter.txt", Bytes(enter.begin(), enter.end()));
  r = Vexarun({"--keys", s.dir + "/enter.txt", "--drive", "C=" + s.c, s.dir + "/CUT.EXE"});
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_EQ(r.err.find("no installer payload"), std::string::npos) << r.err;
}

// vexarun --dosbox with a stand-in for DOSBox that notes its HOME (the
// private folder) and then waits: how the run ends, and that the private
// folder goes every time.
class DosboxStandIn : public ::testing::Test {
 protected:
  // googletest builds the fixture anew for each test, so each has its own folder. s has to stay
  // declared before mark, which is made from it.
  RunFolder s = Prepare("ENTER\n");
  std::string mark = s.dir + "/HOME.TXT";
  std::vector<std::string> env;
  void SetUp() override {
    std::string fake = s.dir + "/dosbox";
    std::string script = "#!/bin/sh\necho \"$HOME\" > " + mark + ".new && mv " + mark + ".new " + mark +
                         "\nexec sleep 60\n";
    WriteFile(fake, Bytes(script.begin(), script.end()));
    chmod(fake.c_str(), 0755);
    WriteFile(s.dir + "/VEXAHELP.COM", {0xC3});
    env = {"VEXA_DOSBOX=" + fake, "VEXA_DOS_HELPER=" + s.dir + "/VEXAHELP.COM", "VEXA_DOSBOX_TIMEOUT=1"};
  }
  // Starts vexarun --dosbox without waiting for it; the caller ends it with FinishProcess. Without
  // keys the run is interactive. moreEnv goes after the fixture's settings, so a name given in
  // both appears twice, with the test's value last.
  testing_support::StartedProcess Start(bool keys, const std::vector<std::string>& moreEnv) {
    std::vector<std::string> args = {testing_support::ToolPath("vexarun"), "--dosbox", "--drive", "C=" + s.c};
    if (keys) args.insert(args.end(), {"--keys", s.keys});
    args.push_back(s.installer);
    std::vector<std::string> all = env;
    all.insert(all.end(), moreEnv.begin(), moreEnv.end());
    return testing_support::StartProcess(args, all);
  }
  // The private folder, once the stand-in has started.
  std::string StageFolder() {
    for (int i = 0; i < 1000 && !Exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Bytes home = ReadFile(mark);
    std::string folder(home.begin(), home.end());
    while (!folder.empty() && folder.back() == '\n') folder.pop_back();
    return folder;
  }
  // waitpid with WNOHANG gives 0 while the child runs. Once the child has ended, the call collects
  // its status and leaves none for a later wait, so use this only where the run is expected to go
  // on.
  static bool StillRunning(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
};

TEST_F(DosboxStandIn, OnlyAHeadlessRunHasATimeLimit) {
  testing_support::StartedProcess run = Start(true, {});
  std::string stage = StageFolder();
  ASSERT_FALSE(stage.empty());
  testing_support::ProcessResult r = testing_support::FinishProcess(run);
  EXPECT_EQ(r.code, 70);
  EXPECT_EQ(r.err, "vexarun: DOSBox did not finish within 1 s\n");
  EXPECT_FALSE(Exists(stage));

  // An interactive run waits for the person at it, past the limit.
  run = Start(false, {"SDL_VIDEODRIVER=x11"});
  stage = StageFolder();
  // 2.5 s is well past the limit of 1 s that ended the headless run.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(StillRunning(run.pid));
  kill(run.pid, SIGINT);
  r = testing_support::FinishProcess(run);
  EXPECT_EQ(r.code, 130);
  EXPECT_EQ(r.err, "vexarun: stopped with Ctrl-C\n");
  EXPECT_FALSE(Exists(stage));
}

TEST_F(DosboxStandIn, ATimeLimitThatIsNoNumberOfSecondsIsAUsageError) {
  for (const char* value : {"abc", "0", "-5", "2m", "", "86401"}) {
    SCOPED_TRACE(value);
    auto isTimeout = [](const std::string& e) { return e.rfind("VEXA_DOSBOX_TIMEOUT=", 0) == 0; };
    // Replaces the entry instead of adding a second one. The name stays in front of the value, so
    // the next round finds the entry again.
    std::replace_if(env.begin(), env.end(), isTimeout, std::string("VEXA_DOSBOX_TIMEOUT=") + value);
    testing_support::ProcessResult r = testing_support::FinishProcess(Start(true, {}));
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.err.rfind(std::string("vexarun: VEXA_DOSBOX_TIMEOUT: '") + value + "' is ", 0), 0u) << r.err;
    EXPECT_FALSE(Exists(mark));
  }
}

TEST_F(DosboxStandIn, APathOrArgumentThatWouldAddACommandToDosboxIsRefused) {
  // A folder name that would end the mount line and mount vexarun's
  // current folder as E: besides what was mapped.
  std::string odd = s.dir + "/x\"\r\nmount E \".";
  std::filesystem::create_directories(odd);
  std::filesystem::copy_file(s.installer, odd + "/INSTALL.EXE");
  // The message shows CR and LF as \x0D and \x0A; printed raw they would break the one line that
  // is counted below.
  const std::string shown = s.dir + "/x\"\\x0D\\x0Amount E \".";
  // Three ways by which text from the command line reaches DOSBox: the installer's folder, a
  // mapped folder and an argument. The paths hold a quote and control characters, the argument
  // only control characters.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--drive", "C=" + s.c, odd + "/INSTALL.EXE"},
       shown + ": DOSBox cannot mount a path that holds a quote or a control character"},
      {{"--drive", "C=" + odd, s.installer}, shown + ": DOSBox cannot mount a path that holds"},
      {{"--drive", "C=" + s.c, s.installer, "--", "/Q\r\nmount E ."},
       "argument /Q\\x0D\\x0Amount E .: control characters cannot reach the installer through DOSBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys};
    args.insert(args.end(), c.args.begin(), c.args.end());
    testing_support::ProcessResult r = testing_support::RunProcess(args, env);
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.err.rfind("vexarun: " + c.err, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(Exists(mark));
  }
}

TEST_F(DosboxStandIn, EachStopSignalEndsDosboxAndRemovesThePrivateFolder) {
  struct Case {
    bool keys;
    int signal;
    const char* err;
  } cases[] = {
      {true, SIGINT, "vexarun: stopped with Ctrl-C\n"},
      {false, SIGINT, "vexarun: stopped with Ctrl-C\n"},
      {true, SIGTERM, "vexarun: stopped by signal 15\n"},
      {false, SIGHUP, "vexarun: stopped by signal 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " " + std::to_string(c.signal));
    // Otherwise StageFolder would return the folder of the case before without waiting.
    std::filesystem::remove(mark);
    // The longer limit keeps the 1 s timeout from ending a headless run before the signal does.
    testing_support::StartedProcess run = Start(c.keys, {"VEXA_DOSBOX_TIMEOUT=60", "SDL_VIDEODRIVER=x11"});
    std::string stage = StageFolder();
    ASSERT_TRUE(Exists(stage));
    // Only vexarun gets the signal, not its process group as with Ctrl-C in a terminal, so it has
    // to end DOSBox itself.
    kill(run.pid, c.signal);
    testing_support::ProcessResult r = testing_support::FinishProcess(run);
    // The shell's rule for a signal: 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
    EXPECT_EQ(r.code, 128 + c.signal);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(Exists(stage));
  }
}

TEST_F(DosboxStandIn, AnInstallerDosboxCannotStartIsNotRun) {
  std::string big = s.dir + "/BIG.EXE";
  Bytes exe = ReadFile(s.installer);
  // 2047 * 512 is 1,048,064, so the 16 bytes more need a 2048th page, and 2048 in 11 bits is 0.
  // The added bytes are zeros behind the real installer.
  exe.resize(1048080);
  WriteFile(big, exe);
  testing_support::ProcessResult r = testing_support::RunProcess(
      {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys, "--drive", "C=" + s.c, big}, env);
  EXPECT_EQ(r.code, 69);
  EXPECT_EQ(r.err, "vexarun: " + big +
                       ": 1048080 bytes, 16 more than the 1048064 (2047 pages of 512) that DOSBox can start: its "
                       "loader keeps only 11 bits of the MZ page count\n");
  EXPECT_FALSE(Exists(mark));
}

TEST_F(DosboxStandIn, AnInteractiveRunWithoutAWindowSaysSoAtOnce) {
  // An entry without = is a variable to be taken out of the environment, as the first message
  // shows for DISPLAY. SDL_VIDEODRIVER goes in all three cases; the tests that need an interactive
  // run to start set it to x11 instead.
  struct Case {
    std::vector<std::string> env;
    const char* err;
  } cases[] = {
      {{"DISPLAY", "SDL_VIDEODRIVER"}, "DISPLAY is not set"},
      {{"DISPLAY=:4711", "SDL_VIDEODRIVER"}, "no X server answers at DISPLAY :4711"},
      {{"DISPLAY=unix:4711.0", "SDL_VIDEODRIVER"}, "no X server answers at DISPLAY unix:4711.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    testing_support::ProcessResult r = testing_support::FinishProcess(Start(false, c.env));
    EXPECT_EQ(r.code, 69);
    EXPECT_EQ(r.err, std::string("vexarun: DOSBox cannot open its window: ") + c.err +
                         " (--keys runs it headless)\n");
    EXPECT_FALSE(Exists(mark));
  }
}


// A DOSBox that ends without the installer's exit code is named by what
// went wrong: how it ended, its own fatal error, an image it damaged (which
// is then left as it was); never by an unrelated line of its log.
TEST_F(DosboxStandIn, ADosboxThatEndsWithoutTheExitCodeSaysWhatWentWrong) {
  std::string image = s.dir + "/USER.IMG";
  ASSERT_EQ(Vexapack({"image", "-o", image, "--format", "360", s.installer}).code, 0);
  Bytes before = ReadFile(image);
  // Noise of the sort a real log holds; no expected message repeats it, so it must not be taken
  // for the reason.
  const std::string alsa = "echo 'ALSA:Can not open MIDI port'\n";
  // In the last case the body appends 4096 zero bytes to the copy in the private folder: 368,640 +
  // 4,096 = 372,736. PutImageBack stops at the size, and the reason is told twice, once for the
  // image and once for the missing exit code.
  struct Case {
    std::string body;
    std::string err;
  } cases[] = {
      {alsa + "exit 0\n", "vexarun: DOSBox ended without the installer's exit code (it gave no reason; "
                          "VEXA_DOSBOX_KEEP=1 keeps its log)\n"},
      {alsa + "echo 'Exit to error: Cannot open drive'\nexit 1\n",
       "vexarun: DOSBox ended without the installer's exit code (DOSBox ended with exit code 1; DOSBox: Exit to "
       "error: Cannot open drive)\n"},
      {alsa + "kill -SEGV $$\n", "vexarun: DOSBox ended without the installer's exit code (DOSBox was ended by "
                                 "signal 11 (Segmentation fault))\n"},
      {alsa + "head -c 4096 /dev/zero >> \"$HOME/IMAGE1.IMG\"\nexit 0\n",
       "vexarun: " + image + ": left as it was, without what the run wrote to it: DOSBox's copy of it changed size "
       "from 368,640 to 372,736 bytes\nvexarun: DOSBox ended without the installer's exit code (" + image +
       ": DOSBox's copy of it changed size from 368,640 to 372,736 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Takes the place of the script SetUp wrote. No chmod follows, so the file has to keep the
    // mode it got there.
    std::string fake = s.dir + "/dosbox";
    std::string script = "#!/bin/sh\n" + c.body;
    WriteFile(fake, Bytes(script.begin(), script.end()));
    testing_support::ProcessResult r = testing_support::RunProcess(
        {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys, "--drive", "C=" + image, s.installer},
        env);
    EXPECT_EQ(r.code, 70);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(ReadFile(image) == before);
  }
}

// A sound copy goes back to the file the image's path names, links
// followed and its mode kept; a write-protected image, or one another
// program wrote to during the run, is left as it is.
TEST_F(DosboxStandIn, ASoundCopyGoesBackToTheImageAsItIsUnlessItIsProtectedOrChanged) {
  namespace fs = std::filesystem;
  // The run is given the link, and the messages name it; the checks then look at both the file and
  // the link.
  std::string image = s.dir + "/USER.IMG", link = s.dir + "/LINK.IMG";
  // A byte into the last sector, a free cluster: the copy stays sound.
  const std::string poke = "printf x | dd of=\"$HOME/IMAGE1.IMG\" bs=1 seek=368000 conv=notrunc 2>/dev/null\n";
  const std::string ended = "vexarun: DOSBox ended without the installer's exit code (";
  auto kept = [&](const std::string& why) {
    return "vexarun: " + link + ": left as it was, without what the run wrote to it: " + why + "\n" + ended + link +
           ": " + why + ")\n";
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // notrunc in the bodies matters: without it dd would cut the file behind the byte written, and
  // the size check would refuse the copy first. The third body also writes y into the user's image
  // itself, at 367000; that byte has to stay, and the x at 368000 from the copy must not arrive.
  struct Case {
    const char* what;
    fs::perms mode;
    std::string body, err;
    int changedAt;  // the offset of the one byte the image differs in; -1 for none
    char to;
  } cases[] = {
      {"a sound change", rw, poke, ended + "it gave no reason; VEXA_DOSBOX_KEEP=1 keeps its log)\n", 368000, 'x'},
      {"write-protected", ro, poke, kept("it is write-protected"), -1, 0},
      {"changed meanwhile", rw, poke + "printf y | dd of='" + image + "' bs=1 seek=367000 conv=notrunc 2>/dev/null\n",
       kept("it changed during the run"), 367000, 'y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The image and the link are made anew, as the case before may have changed the image's bytes
    // or its mode.
    fs::remove(image);
    fs::remove(link);
    ASSERT_EQ(Vexapack({"image", "-o", image, "--format", "360", s.installer}).code, 0);
    fs::create_symlink(image, link);
    fs::permissions(image, c.mode);
    // The image as it was before the run, with at most one byte set: what the copy brought in the
    // first case, what the other program wrote in the third.
    Bytes expected = ReadFile(image);
    if (c.changedAt >= 0) expected[c.changedAt] = static_cast<uint8_t>(c.to);
    std::string script = "#!/bin/sh\n" + c.body + "exit 0\n";
    WriteFile(s.dir + "/dosbox", Bytes(script.begin(), script.end()));
    testing_support::ProcessResult r = testing_support::RunProcess(
        {testing_support::ToolPath("vexarun"), "--dosbox", "--keys", s.keys, "--drive", "C=" + link, s.installer}, env);
    EXPECT_EQ(r.code, 70);
    EXPECT_EQ(r.err, c.err);
    // A rename over the path as given would have put a plain file in the link's place.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(image).permissions(), c.mode);
    EXPECT_TRUE(ReadFile(image) == expected);
  }
}

}  // namespace
