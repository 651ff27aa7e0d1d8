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

#include "host_common/cp437.h"
#include "platform/host/host_machine.h"
#include "platform/pc_keys.h"
#include "tools/vexarun/disk_swap.h"
#include "tools/vexarun/options.h"
#include "tools/vexarun/terminal.h"
#include "tools/vexarun/terminal_session.h"

namespace vexarun {
namespace {

enum { kCtrlC = kPcCtrlC, kEnter = kPcEnter, kBackspace = kPcBackspace, kInterruptWaitMs = 100 };

// A signal that asked vexarun to stop; the key hooks turn it into
// Interrupted, which unwinds the run to RunInTerminal.
volatile sig_atomic_t pendingSignal = 0;
bool screenActive = false;
// The machine running in the terminal.
host::Machine* running = nullptr;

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

// In a terminal of 24 rows the installer's row 24 is left out: it holds
// only the background between the windows and the key help on row 25.
const int kLeftOutRow = 24;
bool shortScreen = false;
// False in a locale that is not UTF-8: the terminal then gets its own line
// drawing set and ASCII.
bool unicode = true;

// The terminal row (0-based) of a screen row, -1 for the row left out.
int TerminalRow(int row) {
  if (!shortScreen || row < kLeftOutRow) return row - 1;
  return row == kLeftOutRow ? -1 : row - 2;
}

// A CP437 glyph in the terminal's line-drawing set, double lines as
// single ones; 0 when the set has none for it.
chtype LineDrawing(uint8_t c) {
  switch (c) {
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xB0: return ACS_BOARD;
    case 0xB1: return ACS_CKBOARD;
    case 0xB2: case 0xDB: return ACS_BLOCK;
    case 0xF8: return ACS_DEGREE;
    case 0xF1: return ACS_PLMINUS;
    case 0xF2: return ACS_GEQUAL;
    case 0xF3: return ACS_LEQUAL;
    case 0xE3: return ACS_PI;
    case 0x9C: return ACS_STERLING;
    case 0xF9: case 0xFA: case 0x07: return ACS_BULLET;
    case 0x04: return ACS_DIAMOND;
    case 0x10: case 0x1A: return ACS_RARROW;
    case 0x11: case 0x1B: return ACS_LARROW;
    case 0x18: case 0x1E: return ACS_UARROW;
    case 0x19: case 0x1F: return ACS_DARROW;
    default: return 0;
  }
}

void DrawCell(int row, int column) {
  int at = TerminalRow(row);
  if (at < 0) return;
  attr_t attrs;
  short pair;
  Look(running->screen.AttrAt(column, row), &attrs, &pair);
  uint8_t c = running->screen.CharAt(column, row);
  if (!unicode) {
    chtype glyph = LineDrawing(c);
    if (!glyph) glyph = static_cast<unsigned char>(host::Cp437Ascii(c));
    mvaddch(at, column - 1, glyph | attrs | COLOR_PAIR(pair));
    return;
  }
  wchar_t glyph[2] = {host::Cp437Wide(c), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, attrs, pair, nullptr);
  mvadd_wch(at, column - 1, &cell);
}

void Draw() {
  if (!screenActive || !running) return;
  for (int row = 1; row <= host::Screen::kRows; ++row)
    for (int column = 1; column <= host::Screen::kColumns; ++column) DrawCell(row, column);
  int cursorRow = TerminalRow(running->screen.CursorRow());
  curs_set(running->screen.CursorShape() != 0 && cursorRow >= 0 ? 1 : 0);
  if (cursorRow >= 0) move(cursorRow, running->screen.CursorColumn() - 1);
  refresh();
}

// The keyboard.

std::deque<int> keys;  // codes read from the terminal, not yet handed over

int ScanCode(int key) {
  static const std::map<int, int> kScan = {
      {KEY_HOME, kScanHome},   {KEY_UP, kScanUp},     {KEY_PPAGE, kScanPageUp}, {KEY_LEFT, kScanLeft},
      {KEY_RIGHT, kScanRight}, {KEY_END, kScanEnd},   {KEY_DOWN, kScanDown},    {KEY_NPAGE, kScanPageDown},
      {KEY_IC, kScanInsert},   {KEY_DC, kScanDelete}, {KEY_F(11), kScanF11},    {KEY_F(12), kScanF12}};
  if (key >= KEY_F(1) && key <= KEY_F(10)) return kScanF1 + (key - KEY_F(1));
  auto it = kScan.find(key);
  return it == kScan.end() ? -1 : it->second;
}

// The drive whose disks F12 changes (SwapDrive).
char swapDrive = 0;
const int kSwapKey = KEY_F(12);

void ShowDisk();


// Reads one key from the terminal within the current timeout and queues
// its codes. False when none came.
bool ReadTerminalKey() {
  wint_t ch;
  int kind = get_wch(&ch);
  if (kind == ERR) return false;
  if (kind == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      shortScreen = LINES < host::Screen::kRows;
      clear();
      Draw();
      ShowDisk();
    } else if (ch == KEY_ENTER) {
      keys.push_back(kEnter);
    } else if (ch == KEY_BACKSPACE) {
      keys.push_back(kBackspace);
    } else if (swapDrive && static_cast<int>(ch) == kSwapKey) {
      NextDisk(*running, swapDrive);
      ShowDisk();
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
  } else if (host::Cp437FromChar(static_cast<wchar_t>(ch)) >= 0) {
    keys.push_back(host::Cp437FromChar(static_cast<wchar_t>(ch)));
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

// The terminal's status line, where it has one: a 24-row run says there
// which row it leaves out. False when there is none.
bool StatusLine(const std::string& text) {
  const char* to = tigetstr(const_cast<char*>("tsl"));
  const char* from = tigetstr(const_cast<char*>("fsl"));
  if (tigetflag(const_cast<char*>("hs")) <= 0 || !to || to == reinterpret_cast<char*>(-1) || !from ||
      from == reinterpret_cast<char*>(-1))
    return false;
  putp(tiparm(to, 0));
  putp(text.c_str());
  putp(from);
  std::fflush(stdout);
  return true;
}

bool statusShown = false;

// The disk in the swap drive, on the status line or, without one, on the
// terminal's row below the installer's screen when it has one.
void ShowDisk() {
  if (!swapDrive || !screenActive) return;
  std::string text = DiskStatus(*running, swapDrive);
  if (StatusLine(text)) {
    statusShown = true;
  } else if (LINES > host::Screen::kRows) {
    mvaddstr(host::Screen::kRows, 0, text.c_str());
    clrtoeol();
    refresh();
  }
}

void EndScreen() {
  if (!screenActive) return;
  curs_set(1);
  if (statusShown) {
    const char* off = tigetstr(const_cast<char*>("dsl"));
    if (off && off != reinterpret_cast<char*>(-1)) putp(off);
  }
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
  unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    std::fprintf(stderr, "vexarun: the terminal (TERM=%s) is not known to terminfo\n",
                 getenv("TERM") ? getenv("TERM") : "");
    return false;
  }
  screenActive = true;
  if (LINES < host::Screen::kRows - 1 || COLS < host::Screen::kColumns) {
    int lines = LINES, cols = COLS;
    EndScreen();
    std::fprintf(stderr, "vexarun: the terminal is %d x %d; the installer needs at least %d x %d\n", cols, lines,
                 host::Screen::kColumns, host::Screen::kRows - 1);
    return false;
  }
  shortScreen = LINES < host::Screen::kRows;
  if (shortScreen) statusShown = StatusLine(kShortScreenNote);
  swapDrive = SwapDrive(*running);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(50);
  InitColours();
  clear();
  ShowDisk();
  return true;
}

void Ring() { beep(); }

}  // namespace

int RunInTerminal(host::Machine& machine, const std::vector<std::string>& args) {
  InstallSignalHandlers();
  running = &machine;
  if (!BeginScreen()) return kExitUsage;
  int code = RunTerminalSession(machine, args, TerminalParts{NextKey, KeyReady, Draw, EndScreen, Ring});
  if (shortScreen && !statusShown) std::fprintf(stderr, "%s\n", kShortScreenNote);
  return code;
}

}  // namespace vexarun
