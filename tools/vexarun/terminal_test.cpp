// vexarun in a real terminal, driven through tmux as a user would type: the
// screen drawn, the keys of a PC keyboard, the terminal given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/test_machine.h"
#include "tools/vexapack/tool_process_test.h"

namespace {

using tool_process::Result;

const char kTmux[] = "/usr/bin/tmux";

// A tmux server of its own with one shell in a window of the given size.
class Tmux {
 public:
  Tmux(int columns, int rows) {
    static int counter = 0;
    socket_ = "vexa-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    Result r = Command({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-s", "t",
                        "env TERM=tmux-256color LANG=C.UTF-8 sh"});
    started_ = r.code == 0;
    EXPECT_TRUE(started_) << r.err;
  }
  ~Tmux() { Command({"kill-server"}); }

  // Types a shell command line and Enter.
  void Line(const std::string& text) {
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
  // "column,row,shown", 0-based.
  std::string Cursor() {
    std::string s = Command({"display", "-p", "-t", "t", "#{cursor_x},#{cursor_y},#{cursor_flag}"}).out;
    return s.substr(0, s.find('\n'));
  }
  // Waits until the screen holds text; false after ten seconds.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
    args.insert(args.begin(), {kTmux, "-L", socket_, "-f", "/dev/null"});
    return tool_process::Run(args);
  }
  std::string socket_;
  bool started_ = false;
};

struct TerminalTest : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string c = dir + "/c";
  std::string installer = dir + "/INSTALL.EXE";
  void SetUp() override {
    if (access(kTmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories(dir + "/product");
    std::filesystem::create_directories(c);
    testing_support::WriteFile(dir + "/product/README.TXT", testing_support::Text(3000, 1));
    testing_support::WriteFile(dir + "/product/DATA.BIN", testing_support::Pattern(5000, 2));
    testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubExe());
    Result r = tool_process::Vexapack({"build", "-o", installer, "--stub", dir + "/STUB.EXE", dir + "/product"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  std::string Command() {
    return tool_process::Tool("vexarun") + " --drive C=" + c + " --start 'C:\\' --disk-free C=8,1000,512,2000 " +
           installer + "; echo EXIT=$?";
  }
  // The terminal is back in its usual mode: line editing and echo.
  void ExpectRestored(Tmux* tmux) {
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
  EXPECT_EQ(styled.rfind("\x1b[97m\x1b[44m                    VEXA Installation, (C) 1994 VEXA Project", 0), 0u)
      << styled.substr(0, 200);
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
  tmux.Text("e");
  tmux.Keys({"F1", "Home", "End"});
  ASSERT_TRUE(tmux.WaitFor("  C:\\DEMO   "));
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
  ASSERT_TRUE(tmux.WaitFor("EXIT=130"));
  EXPECT_NE(tmux.Screen().find("vexarun: interrupted"), std::string::npos);
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, ATerminalSmallerThan80x25IsRefused) {
  Tmux tmux(79, 30);
  tmux.Line(Command());
  ASSERT_TRUE(tmux.WaitFor("EXIT=64"));
  EXPECT_NE(tmux.Screen().find("vexarun: the terminal is 79 x 30; the installer needs at least 80 x 25"),
            std::string::npos)
      << tmux.Screen();
  ExpectRestored(&tmux);
}

TEST_F(TerminalTest, WithoutATerminalOrAKeyScriptItSaysSo) {
  Result r = tool_process::Run({tool_process::Tool("vexarun"), "--drive", "C=" + c, installer});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "vexarun: the terminal front end needs a terminal; give --keys for a headless run\n");
}

}  // namespace
