// The full-screen terminal front end of vexarun on Windows: the emulated
// colour text screen drawn into a screen buffer of the console's own, each
// cell its CP437 glyph as Unicode in the console's colours (which are the
// PC's attribute bits), and the console's key events read as the keys of a
// PC keyboard. The console is given back as it was when the run ends.
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host_common/cp437.h"
#include "platform/host/host_machine.h"
#include "platform/pc_keys.h"
#include "tools/vexarun/disk_swap.h"
#include "tools/vexarun/options.h"
#include "tools/vexarun/terminal.h"
#include "tools/vexarun/terminal_session.h"

namespace vexarun {
namespace {

enum { kInterruptWaitMs = 100, kColumns = host::Screen::kColumns, kRows = host::Screen::kRows };
// The blink bit would read as a bright background on the console.
const uint8_t kShownAttributeBits = 0x7F;

host::Machine* running = nullptr;
// Ctrl-C (where the console sends it as an event rather than a key),
// Ctrl-Break and a closed console.
volatile LONG pendingSignal = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  InterlockedCompareExchange(&pendingSignal, interrupt ? SIGINT : SIGTERM, 0);
  return TRUE;
}

void CheckSignal() {
  if (pendingSignal) throw Interrupted{static_cast<int>(pendingSignal)};
}

// The console as vexarun found it, and the screen buffer of the run.
struct Console {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE, screen = INVALID_HANDLE_VALUE;
  DWORD inMode = 0;
  std::wstring title;
  bool active = false;
  bool shortScreen = false;  // 24 rows: the installer's row 24 is left out
};
Console console;
char swapDrive = 0;

// In a console of 24 rows the installer's row 24 is left out: it holds
// only the background between the windows and the key help on row 25.
const int kLeftOutRow = 24;

int ConsoleRow(int row) {
  if (!console.shortScreen || row < kLeftOutRow) return row - 1;
  return row == kLeftOutRow ? -1 : row - 2;
}

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return wide;
}

// The title bar is the console's status line: the disk in the swap drive
// or the note of a 24-row run.
void ShowStatus() {
  if (!console.active) return;
  if (swapDrive)
    SetConsoleTitleW(Wide(DiskStatus(*running, swapDrive)).c_str());
  else if (console.shortScreen)
    SetConsoleTitleW(Wide(kShortScreenNote).c_str());
}

void Draw() {
  if (!console.active || !running) return;
  std::vector<CHAR_INFO> cells(static_cast<size_t>(kColumns) * kRows);
  int shown = 0;
  for (int row = 1; row <= kRows; ++row) {
    if (ConsoleRow(row) < 0) continue;
    for (int column = 1; column <= kColumns; ++column) {
      CHAR_INFO& cell = cells[static_cast<size_t>(shown) * kColumns + column - 1];
      cell.Char.UnicodeChar = host::Cp437Wide(running->screen.CharAt(column, row));
      cell.Attributes = running->screen.AttrAt(column, row) & kShownAttributeBits;
    }
    ++shown;
  }
  SMALL_RECT area = {0, 0, kColumns - 1, static_cast<SHORT>(shown - 1)};
  WriteConsoleOutputW(console.screen, cells.data(), COORD{kColumns, static_cast<SHORT>(shown)}, COORD{0, 0}, &area);
  int cursorRow = ConsoleRow(running->screen.CursorRow());
  CONSOLE_CURSOR_INFO cursor = {25, running->screen.CursorShape() != 0 && cursorRow >= 0};
  SetConsoleCursorInfo(console.screen, &cursor);
  if (cursorRow >= 0)
    SetConsoleCursorPosition(console.screen,
                             COORD{static_cast<SHORT>(running->screen.CursorColumn() - 1), static_cast<SHORT>(cursorRow)});
}

// The keyboard.

std::deque<int> keys;  // codes read from the console, not yet handed over

int ScanCode(WORD key) {
  switch (key) {
    case VK_HOME: return kScanHome;
    case VK_UP: return kScanUp;
    case VK_PRIOR: return kScanPageUp;
    case VK_LEFT: return kScanLeft;
    case VK_RIGHT: return kScanRight;
    case VK_END: return kScanEnd;
    case VK_DOWN: return kScanDown;
    case VK_NEXT: return kScanPageDown;
    case VK_INSERT: return kScanInsert;
    case VK_DELETE: return kScanDelete;
    case VK_F11: return kScanF11;
    case VK_F12: return kScanF12;
    default: return key >= VK_F1 && key <= VK_F10 ? kScanF1 + (key - VK_F1) : -1;
  }
}

void TakeKey(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return;
  wchar_t ch = key.uChar.UnicodeChar;
  for (WORD n = 0; n < (key.wRepeatCount ? key.wRepeatCount : 1); ++n) {
    if (ch == kPcCtrlC) throw Interrupted{SIGINT};
    if (swapDrive && key.wVirtualKeyCode == VK_F12) {
      NextDisk(*running, swapDrive);
      ShowStatus();
    } else if (ScanCode(key.wVirtualKeyCode) >= 0) {
      keys.push_back(kPcExtended);
      keys.push_back(ScanCode(key.wVirtualKeyCode));
    } else if (ch == L'\r' || ch == L'\n') {
      keys.push_back(kPcEnter);
    } else if (ch != 0 && host::Cp437FromChar(ch) >= 0) {
      keys.push_back(host::Cp437FromChar(ch));
    }
  }
}

// Reads the console's events within waitMs and queues their keys. False
// when none came.
bool ReadConsoleKeys(DWORD waitMs) {
  if (WaitForSingleObject(console.in, waitMs) != WAIT_OBJECT_0) return false;
  INPUT_RECORD events[32];
  DWORD n = 0;
  if (!ReadConsoleInputW(console.in, events, 32, &n)) return false;
  for (DWORD i = 0; i < n; ++i) {
    if (events[i].EventType == KEY_EVENT) TakeKey(events[i].Event.KeyEvent);
    if (events[i].EventType == WINDOW_BUFFER_SIZE_EVENT) Draw();
  }
  return n > 0;
}

int NextKey() {
  while (keys.empty()) {
    CheckSignal();
    ReadConsoleKeys(kInterruptWaitMs);
  }
  int key = keys.front();
  keys.pop_front();
  return key;
}

bool KeyReady() {
  CheckSignal();
  while (keys.empty() && ReadConsoleKeys(0)) {
  }
  return !keys.empty();
}

void EndScreen() {
  if (!console.active) return;
  // Blank in the default colours first: a console that does not repaint
  // the user's buffer when it comes back (Wine's in a Unix terminal) shows
  // no stale installer screen under the lines that follow.
  DWORD written;
  FillConsoleOutputAttribute(console.screen, 0x07, kColumns * kRows, COORD{0, 0}, &written);
  FillConsoleOutputCharacterW(console.screen, L' ', kColumns * kRows, COORD{0, 0}, &written);
  SetConsoleCursorPosition(console.screen, COORD{0, 0});
  SetConsoleActiveScreenBuffer(console.out);
  CloseHandle(console.screen);
  SetConsoleMode(console.in, console.inMode);
  SetConsoleTitleW(console.title.c_str());
  console.active = false;
}

// The size of the console's window.
COORD WindowSize(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return COORD{0, 0};
  return COORD{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
               static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

// A screen buffer of exactly 80 x 25 (or 80 x 24 where the window cannot
// grow to 25 rows) in place of the user's. False with a message on stderr
// when the console cannot show the installer's screen.
bool BeginScreen() {
  console.in = GetStdHandle(STD_INPUT_HANDLE);
  console.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD outMode;
  if (!GetConsoleMode(console.in, &console.inMode) || !GetConsoleMode(console.out, &outMode)) {
    std::fprintf(stderr, "vexarun: the terminal front end needs a terminal; give --keys for a headless run\n");
    return false;
  }
  COORD size = WindowSize(console.out);
  console.screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (console.screen == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "vexarun: the console gives no screen buffer of its own\n");
    return false;
  }
  // The window shrinks to 80 x 25 where it is larger; a smaller one grows
  // where the console lets it.
  SMALL_RECT window = {0, 0, kColumns - 1, kRows - 1};
  SetConsoleScreenBufferSize(console.screen, COORD{std::max<SHORT>(size.X, kColumns), std::max<SHORT>(size.Y, kRows)});
  SetConsoleWindowInfo(console.screen, TRUE, &window);
  SetConsoleScreenBufferSize(console.screen, COORD{kColumns, kRows});
  size = WindowSize(console.screen);
  if (size.Y < kRows - 1 || size.X < kColumns) {
    CloseHandle(console.screen);
    std::fprintf(stderr, "vexarun: the terminal is %d x %d; the installer needs at least %d x %d\n", size.X, size.Y,
                 kColumns, kRows - 1);
    return false;
  }
  console.shortScreen = size.Y < kRows;
  wchar_t title[1024] = L"";
  GetConsoleTitleW(title, 1024);
  console.title = title;
  // Ctrl-C as a key; the window's size changes as events.
  SetConsoleMode(console.in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleActiveScreenBuffer(console.screen);
  console.active = true;
  swapDrive = SwapDrive(*running);
  ShowStatus();
  return true;
}

void Ring() { MessageBeep(MB_OK); }

}  // namespace

int RunInTerminal(host::Machine& machine, const std::vector<std::string>& args) {
  running = &machine;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  if (!BeginScreen()) return kExitUsage;
  int code = RunTerminalSession(machine, args, TerminalParts{NextKey, KeyReady, Draw, EndScreen, Ring});
  if (console.shortScreen) std::fprintf(stderr, "%s\n", kShortScreenNote);
  return code;
}

}  // namespace vexarun
