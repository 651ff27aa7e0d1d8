// The full-screen terminal front end of vexarun: the emulated colour text
// screen drawn through ncursesw with the CP437 glyphs of the system's
// conversion, and the terminal's keys read as the keys of a PC keyboard.
#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "platform/host/cp437.h"
#include "platform/host/host_control.h"
#include "platform/host/screen_model.h"
#include "platform/video.h"
#include "tools/vexarun/terminal.h"

namespace vexarun {
namespace {

enum { kCtrlC = 3, kEnter = 13, kBackspace = 8, kInterruptWaitMs = 100 };

// A signal that asked vexarun to stop; the key hooks turn it into
// Interrupted, which unwinds the run to RunInTerminal.
volatile sig_atomic_t pendingSignal = 0;
bool screenActive = false;

struct Interrupted {
  int signal;
};

void OnStopSignal(int sig) { pendingSignal = sig; }

// A crash still gives the terminal back before the default action.
void OnFatalSignal(int sig) {
  if (screenActive) endwin();
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallSignalHandlers() {
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = OnStopSignal;  // no SA_RESTART: waits end at once
  sigemptyset(&stop.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &stop, nullptr);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, OnFatalSignal);
}

void CheckSignal() {
  if (pendingSignal) throw Interrupted{pendingSignal};
}

// The screen.

const short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
bool colours = false;
bool sixteen = false;  // bright foregrounds as colours 8-15, else through A_BOLD

// Pair 0 is light grey on black (assume_default_colors), so the pair of a
// foreground f and background b is (f ^ 7) * 8 + b.
short PairOf(int fg, int bg) { return static_cast<short>((fg ^ 7) * 8 + bg); }

void InitColours() {
  colours = has_colors() && start_color() == OK;
  if (!colours) return;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
  if (!sixteen && COLOR_PAIRS < 64) {
    colours = false;
    return;
  }
  for (int fg = 0; fg < (sixteen ? 16 : 8); ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      short pair = PairOf(fg, bg);
      short f = static_cast<short>(kDosToCurses[fg & 7] + (fg & 8));
      if (pair != 0) init_pair(pair, f, kDosToCurses[bg]);
    }
}

void Look(uint8_t attribute, attr_t* attrs, short* pair) {
  int fg = attribute & 15, bg = (attribute >> 4) & 7;
  *attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  *pair = 0;
  if (!colours) {
    if (bg > fg) *attrs |= A_REVERSE;
    if (fg & 8) *attrs |= A_BOLD;
    return;
  }
  if (!sixteen) {
    if (fg & 8) *attrs |= A_BOLD;
    fg &= 7;
  }
  *pair = PairOf(fg, bg);
}

void Draw() {
  if (!screenActive) return;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      attr_t attrs;
      short pair;
      Look(host::AttrAt(column, row), &attrs, &pair);
      wchar_t glyph[2] = {host::Cp437Wide(host::CharAt(column, row)), L'\0'};
      cchar_t cell;
      setcchar(&cell, glyph, attrs, pair, nullptr);
      mvadd_wch(row - 1, column - 1, &cell);
    }
  bool shown = host::CursorShapeNow() != 0;
  curs_set(shown ? 1 : 0);
  move(host::CursorRow() - 1, host::CursorColumn() - 1);
  refresh();
}

// The keyboard.

std::deque<int> keys;  // codes read from the terminal, not yet handed over

int ScanCode(int key) {
  static const std::map<int, int> kScan = {
      {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
      {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},
      {KEY_F(11), 133}, {KEY_F(12), 134}};
  if (key >= KEY_F(1) && key <= KEY_F(10)) return 59 + (key - KEY_F(1));
  auto it = kScan.find(key);
  return it == kScan.end() ? -1 : it->second;
}

// The CP437 byte of a typed character, or -1 when CP437 has none.
int Cp437Code(wint_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  for (int c = 128; c < 256; ++c)
    if (static_cast<wint_t>(host::Cp437Wide(static_cast<uint8_t>(c))) == ch) return c;
  return -1;
}

// Reads one key from the terminal within the current timeout and queues
// its codes. False when none came.
bool ReadTerminalKey() {
  wint_t ch;
  int kind = get_wch(&ch);
  if (kind == ERR) return false;
  if (kind == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      clear();
      Draw();
    } else if (ch == KEY_ENTER) {
      keys.push_back(kEnter);
    } else if (ch == KEY_BACKSPACE) {
      keys.push_back(kBackspace);
    } else if (ScanCode(static_cast<int>(ch)) >= 0) {
      keys.push_back(0);
      keys.push_back(ScanCode(static_cast<int>(ch)));
    }
    return true;
  }
  if (ch == kCtrlC) throw Interrupted{SIGINT};
  if (ch == '\r' || ch == '\n') {
    keys.push_back(kEnter);
  } else if (ch == 127) {
    keys.push_back(kBackspace);  // what most terminals send for Backspace
  } else if (Cp437Code(ch) >= 0) {
    keys.push_back(Cp437Code(ch));
  }
  return true;
}

int NextKey() {
  while (keys.empty()) {
    CheckSignal();
    timeout(kInterruptWaitMs);
    ReadTerminalKey();
  }
  int key = keys.front();
  keys.pop_front();
  return key;
}

bool KeyReady() {
  CheckSignal();
  if (keys.empty()) {
    timeout(0);
    while (ReadTerminalKey() && keys.empty()) {
    }
  }
  return !keys.empty();
}

void EndScreen() {
  if (!screenActive) return;
  curs_set(1);
  endwin();
  screenActive = false;
}

// Puts the terminal into full-screen mode. False with a message on stderr
// when it cannot show the installer's screen.
bool BeginScreen() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vexarun: the terminal front end needs a terminal; give --keys for a headless run\n");
    return false;
  }
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    std::fprintf(stderr, "vexarun: the terminal (TERM=%s) is not known to terminfo\n",
                 getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  screenActive = true;
  if (LINES < kScreenRows || COLS < kScreenColumns) {
    int lines = LINES, cols = COLS;
    EndScreen();
    std::fprintf(stderr, "vexarun: the terminal is %d x %d; the installer needs at least %d x %d\n", cols, lines,
                 kScreenColumns, kScreenRows);
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(50);
  InitColours();
  clear();
  return true;
}

}  // namespace

int RunInTerminal(const std::vector<std::string>& args) {
  InstallSignalHandlers();
  if (!BeginScreen()) return kExitUsage;
  host::Hooks& hooks = host::CurrentHooks();
  hooks.readKey = NextKey;
  hooks.keyWaiting = KeyReady;
  hooks.screenChanged = Draw;
  hooks.beforeProgram = EndScreen;  // the program gets the terminal as it was
  int code;
  try {
    code = host::RunInstaller(args);
  } catch (const Interrupted& stop) {
    EndScreen();
    std::fprintf(stderr, "vexarun: interrupted\n");
    return 128 + stop.signal;
  } catch (...) {
    EndScreen();
    throw;
  }
  EndScreen();
  return code;
}

}  // namespace vexarun
