// vexarun in a real terminal, driven through tmux as a user would type: the
// screen drawn, the keys of a PC keyboard, the terminal given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using Result = testing_support::ProcessResult;

// Runs the built vexarun inside a private tmux server and judges it from outside: keys go in
// through send-keys, and the pane is read back as plain text, styled text, title, cursor or raw
// output bytes. The fixture packs a small installer and makes the folder that stands as drive C; a
// test then opens a Tmux, types Command() and waits for a text before it sends the keys that
// answer it. Typing and drawing run side by side, so results that are not screen text are polled.
// Command() ends by echoing the exit code, which tells a test that vexarun has ended.
const char kTmux[] = "/usr/bin/tmux";

// A tmux server of its own with one shell in a window of the given size,
// in the given locale, everything written to the terminal kept.
class Tmux {
 public:
  Tmux(int columns, int rows, const std::string& lang = "C.UTF-8", const std::string& term = "tmux-256color") {
    static int counter = 0;
    // The process id keeps parallel test processes apart, the counter several servers within one
    // process.
    socket_ = "vexa-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    output_ = testing_support::ScratchDir() + "/terminal-output";
    Result r = Command({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-s", "t",
                        "env TERM=" + term + " LANG=" + lang + " LC_ALL=" + lang + " sh"});
    started_ = r.code == 0;
    EXPECT_TRUE(started_) << r.err;
    Command({"pipe-pane", "-t", "t", "-o", "cat >> " + output_});
  }
  ~Tmux() { Command({"kill-server"}); }

  // Types a shell command line and Enter.
  void Line(const std::string& text) {
    // With -l tmux takes the text literally instead of looking it up as key names, so Enter has to
    // follow in a call of its own without -l.
    Command({"send-keys", "-t", "t", "-l", text});
    Command({"send-keys", "-t", "t", "Enter"});
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keys.begin(), keys.end());
    Command(args);
  }
  void Text(const std::string& text) { Command({"send-keys", "-t", "t", "-l", text}); }
  std::string Screen() { return Command({"capture-pane", "-p", "-t", "t"}).out; }
  std::string Styled() { return Command({"capture-pane", "-p", "-e", "-t", "t"}).out; }
  std::string Title() {
    std::string s = Command({"display", "-p", "-t", "t", "#{pane_title}"}).out;
    // tmux ends its answer with a newline, which would spoil an exact comparison.
    return s.substr(0, s.find('\n'));
  }
  // The bytes written to the terminal so far.
  std::string Output() {
    testing_support::Bytes b = testing_support::ReadFile(output_);
    return std::string(b.begin(), b.end());
  }
  // "column,row,shown", 0-based.
  std::string Cursor() {
    std::string s = Command({"display", "-p", "-t", "t", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out;
    return s.substr(0, s.find('\n'));
  }
  // Waits until the screen holds text; false after ten seconds.
  bool WaitFor(const std::string& text) {
    // 200 rounds of 50 ms make the ten seconds; the time the captures take comes on top.
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Records the failure without leaving the test, so callers wrap WaitFor in ASSERT_TRUE where
    // going on makes no sense.
    ADD_FAILURE() << "never shown: " << text << "\n" << Screen();
    return false;
  }
  // Screen row (1-based) as shown.
  std::string Row(int row) {
    std::string s = Screen();
    size_t at = 0;
    for (int i = 1; i < row && at != std::string::npos; ++i) at = s.find('\n', at) + 1;
    return s.substr(at, s.find('\n', at) - at);
  }

 private:
  Result Command(std::vector<std::string> args) {
    // The socket name keeps this server apart from one the user has running, and /dev/null as
    // configuration keeps personal key bindings and options out of the result.
    args.insert(args.begin(), {kTmux, "-L", socket_, "-f", "/dev/null"});
    return testing_support::RunProcess(args);
  }
  std::string socket_, output_;
  bool started_ = false;
};

struct TerminalTest : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string c = dir + "/c";
  std::string installer = dir + "/INSTALL.EXE";
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a machine without tmux reports
    // skipped tests, not failed ones.
    if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories(dir + "/product");
    std::filesystem::create_directories(c);
    testing_support::WriteFile(dir + "/product/README.TXT", testing_support::Text(3000, 1));
    testing_support::WriteFile(dir + "/product/DATA.BIN", testing_support::Pattern(5000, 2));
    testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubExe());
    Result r = testing_support::Vexapack({"build", "-o", installer, "--stub", dir + "/STUB.EXE", dir + "/product"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  std::string Command() {
    // 8 sectors of 512 bytes in 1000 free clusters give the installer 4000K, whatever the real
    // disk has free. The typed line itself shows EXIT=$? on the screen, so waiting for EXIT=0 can
    // match only what echo prints afterwards.
    return testing_support::ToolPath("vexarun") + " --drive C=" + c + " --start 'C:\\' --disk-free C=8,1000,512,2000 " +
           installer + "; echo EXIT=$?";
  }
  // The terminal is back in its usual mode: line editing and echo.
  void ExpectRestored(Tmux* tmux) {
    // tr puts each setting on a line of its own and grep -x wants the whole line, so -icanon or
    // echoe does not count. The unquoted substitution joins the two hits with a space again, and
    // the expected text differs from the typed line.
    tmux->Line("echo STTY: $(stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo)");
    EXPECT_TRUE(tmux->WaitFor("STTY: icanon echo"));
  }
};

TEST_F(TerminalTest, WelcomeScreenThenTheDirectoryEditedWithPcKeys) {
  Tmux tmux(80, 25);
  tmux.Line(Command());
  ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program."));
  // The title bar in bright white on blue, the shade in CP437's 177, the
  // cursor hidden.
  std::string styled = tmux.Styled();
  // Attribute foreground 15 becomes curses colour 7 + 8 = 15, sent as 97, and background 1 becomes
  // COLOR_BLUE, 4, sent as 44. Comparing rfind at position 0 with 0 checks for a prefix.
  EXPECT_EQ(styled.rfind("\x1b[97m\x1b[44m                    VEXA Installation, (C) 1994 VEXA Project", 0), 0u)
      << styled.substr(0, 200);
  // The glyph takes three bytes in UTF-8, so the row is built from strings and not from a repeated
  // char.
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "\u2592";
  EXPECT_EQ(tmux.Row(2), shade);
  EXPECT_EQ(tmux.Cursor().back(), '0');

  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Please edit the directory"));
  EXPECT_NE(tmux.Row(13).find("  C:\\VEXA   "), std::string::npos) << tmux.Row(13);
  // Backspace four times, "dmo", two to the left, "e", an ignored F1, End.
  tmux.Keys({"BSpace", "BSpace", "BSpace", "BSpace"});
  tmux.Text("dmo");
  tmux.Keys({"Left", "Left"});
  // Two steps left from the end of dmo put the cursor between d and m, so the insertion makes
  // demo, which the installer shows as DEMO.
  tmux.Text("e");
  tmux.Keys({"F1", "Home", "End"});
  ASSERT_TRUE(tmux.WaitFor("  C:\\DEMO   "));
  // The directory is complete before Home and End are handled, so the text alone does not prove
  // that the cursor has arrived; it gets up to two more seconds.
  for (int i = 0; i < 40 && tmux.Cursor() != "24,12,1"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(tmux.Cursor(), "24,12,1");  // shown, behind the text

  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("copying files to the specified directory."));
  tmux.Keys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("VEXA is now installed in the specified"));
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  EXPECT_EQ(testing_support::ReadFile(c + "/DEMO/README.TXT"), testing_support::Text(3000, 1));
  EXPECT_EQ(testing_support::ReadFile(c + "/DEMO/DATA.BIN"), testing_support::Pattern(5000, 2));
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, CtrlCEndsTheRunAndGivesTheTerminalBack) {
  Tmux tmux(80, 25);
  tmux.Line(Command());
  ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program."));
  tmux.Keys({"C-c"});
  // The terminal is in raw mode, so Ctrl-C arrives as a character and ReadTerminalKey throws
  // Interrupted with SIGINT; 128 + 2 gives 130.
  ASSERT_TRUE(tmux.WaitFor("EXIT=130"));
  EXPECT_NE(tmux.Screen().find("vexarun: interrupted"), std::string::npos);
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, ATerminalSmallerThan80x24IsRefused) {
  // The first size fails on its columns alone, the second on its rows alone, so each half of the
  // condition is tried by itself.
  for (auto [columns, rows] : {std::pair<int, int>{79, 30}, {80, 23}}) {
    Tmux tmux(columns, rows);
    tmux.Line(Command());
    ASSERT_TRUE(tmux.WaitFor("EXIT=64"));
    std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    // The size is known only after curses has started, so vexarun leaves the full screen before it
    // prints; otherwise the message would not stand on the shell's screen.
    EXPECT_NE(tmux.Screen().find("vexarun: the terminal is " + size + "; the installer needs at least 80 x 24"),
              std::string::npos)
        << tmux.Screen();
    ExpectRestored(&tmux);
  }
}

TEST_F(TerminalTest, In80x24RowTwentyFourIsLeftOutAndTheStatusLineSaysSo) {
  Tmux tmux(80, 24);
  tmux.Line(Command());
  ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program."));
  EXPECT_EQ(tmux.Row(1).find("VEXA Installation, (C) 1994 VEXA Project"), 20u) << tmux.Row(1);
  // The key help of row 25 on the terminal's last row, the shade above it.
  EXPECT_EQ(tmux.Row(24).rfind(" Enter - Continue  ESC - Exit", 0), 0u) << tmux.Screen();
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "\u2592";
  // TerminalRow maps screen row 23 to 22, the 23rd row of the terminal, and row 25 to 23, the
  // 24th; row 24 maps to -1 and is not drawn.
  EXPECT_EQ(tmux.Row(23), shade);
  EXPECT_EQ(tmux.Title(), "vexarun: 80 x 24, the installer's row 24 is not shown");
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  // EndScreen clears the status line it has set. As the note was shown there, it is not repeated
  // on stderr.
  EXPECT_EQ(tmux.Title().find("vexarun"), std::string::npos) << tmux.Title();
  EXPECT_EQ(tmux.Screen().find("row 24 is not shown"), std::string::npos) << tmux.Screen();
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, WithASetOfDisksF12ChangesTheDiskAndTheStatusLineNamesIt) {
  std::filesystem::create_directories(dir + "/DISK2");
  Tmux tmux(80, 25);
  tmux.Line(testing_support::ToolPath("vexarun") + " --drive A=" + dir + "," + dir + "/DISK2 --drive C=" + c +
            " --start 'C:\\' " + installer + "; echo EXIT=$?");
  ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program."));
  std::string name = std::filesystem::path(dir).filename().string();
  EXPECT_EQ(tmux.Title(), "vexarun: A: disk 1 of 2 (" + name + "); F12 changes the disk");
  // Starting from disk 1, F12 gives 1 + 1 = 2, then 3, which exceeds the two disks and becomes 0
  // for empty, then 0 + 1 = 1.
  const char* shown[] = {"A: disk 2 of 2 (DISK2)", "A: empty", "A: disk 1 of 2"};
  for (const char* title : shown) {
    tmux.Keys({"F12"});
    // WaitFor reads only the pane's text, so the title needs a loop of its own, here of up to five
    // seconds.
    for (int i = 0; i < 100 && tmux.Title().find(title) == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(tmux.Title().find(title), std::string::npos) << tmux.Title();
  }
  // F12 went to vexarun, not to the installer, which still welcomes.
  EXPECT_NE(tmux.Screen().find("Welcome to VEXA 1.0 installation program."), std::string::npos);
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, In80x24WithoutAStatusLineTheNoteFollowsTheRun) {
  Tmux tmux(80, 24, "C.UTF-8", "vt220");  // vt220 has no status line
  tmux.Line(Command());
  ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program."));
  EXPECT_EQ(tmux.Title().find("vexarun"), std::string::npos) << tmux.Title();
  tmux.Keys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("EXIT=0"));
  // The note directly before EXIT=0 shows that it was printed after the full screen was left, as
  // the last thing before vexarun ended.
  EXPECT_NE(tmux.Screen().find("vexarun: 80 x 24, the installer's row 24 is not shown\nEXIT=0"), std::string::npos)
      << tmux.Screen();
}

// Bells outside the title sequences (ESC ] ... BEL) that set a status line.
int Bells(const std::string& output) {
  int bells = 0;
  for (size_t at = 0; at < output.size(); ++at) {
    if (output.compare(at, 2, "\x1b]") == 0) {
      // Moves to the BEL that closes the title, and the loop's increment then steps over it. ESC
      // ]0;x BEL BEL therefore counts one bell. A title still unfinished at the end of the output
      // ends the count.
      at = output.find('\a', at);
      if (at == std::string::npos) break;
    } else if (output[at] == '\a') {
      ++bells;
    }
  }
  return bells;
}

TEST_F(TerminalTest, WithoutUtf8TheLineDrawingSetAndAsciiAndTheRefusalBeeps) {
  for (const char* lang : {"C", "C.UTF-8"}) {
    Tmux tmux(80, 25, lang);
    tmux.Line(Command());
    ASSERT_TRUE(tmux.WaitFor("Welcome to VEXA 1.0 installation program.")) << lang;
    tmux.Keys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Please edit the directory")) << lang;
    // No bell may have sounded up to here, so that the one counted below belongs to the refused
    // character.
    EXPECT_EQ(Bells(tmux.Output()), 0) << lang;
    tmux.Text("*");  // refused with a beep
    for (int i = 0; i < 100 && Bells(tmux.Output()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Bells(tmux.Output()), 1) << lang;
    tmux.Keys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << lang;
    std::string out = tmux.Output();
    // char may be signed, and a byte from 0x80 up would then compare as negative without the cast.
    bool eightBit = std::any_of(out.begin(), out.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    // The shade: the line-drawing set's checkerboard (shift out, then 'a'),
    // or U+2592 in UTF-8.
    bool checkerboard = std::regex_search(out, std::regex("\x0e(\x1b\\[[0-9;]*m)*a"));
    // In the C locale the codeset is not UTF-8, so DrawCell goes through LineDrawing, where 0xB1
    // becomes ACS_CKBOARD; in the other locale the same byte is written as a wide character.
    if (std::string(lang) == "C") {
      EXPECT_FALSE(eightBit);
      EXPECT_TRUE(checkerboard);
    } else {
      EXPECT_NE(out.find("\u2592"), std::string::npos);
      EXPECT_FALSE(checkerboard);
    }
    ExpectRestored(&tmux);
  }
}

TEST_F(TerminalTest, WithoutATerminalOrAKeyScriptItSaysSo) {
  // isatty is asked before curses starts, so the message is all that reaches stderr and can be
  // compared whole.
  Result r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--drive", "C=" + c, installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "vexarun: the terminal front end needs a terminal; give --keys for a headless run\n");
}

}  // namespace
