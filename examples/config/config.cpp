// CONFIG.EXE of the demo product: the hardware configuration program that
// the demo's installer offers on its final screen. A DOS program built from
// the DOS layer like the installer, in the installer's style: the shaded
// backdrop, the title and key bars, and a window that lists the sound card's
// settings. Up and Down choose a setting, Left, Right and Space change its
// value, Enter writes them to VEXA.INI in the current directory (the
// destination, where the installer starts this program) and Esc leaves
// without writing anything. Exit code 0, or 1 when VEXA.INI could not be
// written.
#include <stdint.h>

#include "platform/console.h"
#include "platform/dos_services.h"
#include "platform/pc_keys.h"
#include "platform/program_main.h"
#include "screen/backdrop.h"

namespace {

// Both bars are exactly 80 characters, as the installer's.
const char kTitleBar[] =
    "              VEXA Hardware Configuration, (C) 1994 VEXA Project                ";
const char kKeyBar[] =
    " \x18\x19 - Select  \x1B\x1A - Change  Enter - Save  ESC - Exit                             ";
static_assert(sizeof kTitleBar == 81 && sizeof kKeyBar == 81, "the bars are 80 wide");

// The setting being changed; the rest is in the installer's colours.
enum : uint8_t { kAttrChosen = 0x3F };
// Window rows: the first setting's, and the row of the closing sentence.
enum { kFirstSettingRow = 4, kSentenceRow = 12 };
enum : int16_t { kKeyEnter = kPcEnter, kKeyEsc = kPcEsc, kKeySpace = kPcSpace, kKeyUp = kScanUp,
                 kKeyLeft = kScanLeft, kKeyRight = kScanRight, kKeyDown = kScanDown };
enum { kExitSaved = 0, kExitNotWritten = 1 };

// One setting: its label on the screen, its key in VEXA.INI, and the values
// it may take (NUL-separated, ended by an empty one); the first is the one
// the product ships with.
struct Setting {
  const char* label;
  const char* section;
  const char* key;
  const char* values;
};

const Setting kSettings[] = {
    {"Base I/O port", "Card", "Port", "220\0" "240\0" "260\0" "280\0"},
    {"Interrupt (IRQ)", "Card", "Interrupt", "5\0" "7\0" "9\0" "10\0"},
    {"DMA channel", "Card", "DMA", "1\0" "0\0" "3\0"},
    {"High DMA channel", "Card", "HighDMA", "5\0" "6\0" "7\0"},
    {"MIDI port", "MIDI", "Port", "330\0" "300\0"},
    {"Wave table", "MIDI", "WaveTable", "Yes\0" "No\0"},
};
enum { kSettingCount = sizeof kSettings / sizeof kSettings[0] };

// The mixer's levels, written as the product ships them, between the
// card's section and the MIDI section.
const char kMixerSection[] =
    "\r\n[Mixer]\r\nMaster=200\r\nWave=180\r\nMIDI=160\r\nCD=128\r\nLine=0\r\n\r\n";

int16_t chosen[kSettingCount];  // index of each setting's value

const char* Value(int16_t setting, int16_t index) {
  const char* v = kSettings[setting].values;
  for (int16_t i = 0; i < index; ++i)
    while (*v++ != '\0') {
    }
  return v;
}

int16_t ValueCount(int16_t setting) {
  int16_t n = 0;
  while (*Value(setting, n) != '\0') ++n;
  return n;
}

int16_t Length(const char* text) {
  int16_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// The setting's row: its label, then its value in a field of 6 columns,
// highlighted when it is the one being changed.
void DrawSetting(int16_t setting, bool current) {
  MoveCursor(3, static_cast<int16_t>(kFirstSettingRow + setting));
  SetAttribute(kAttrDialogue);
  WriteText(kSettings[setting].label);
  while (CursorX() < 26) WriteChar(' ');
  if (current) SetAttribute(kAttrChosen);
  WriteChar(' ');
  const char* value = Value(setting, chosen[setting]);
  WriteText(value);
  for (int16_t n = Length(value); n < 5; ++n) WriteChar(' ');
  SetAttribute(kAttrDialogue);
}

void DrawSettings(int16_t current) {
  MoveCursor(1, 2);
  WriteText("  Choose the settings of your VEXA sound card:");
  for (int16_t i = 0; i < kSettingCount; ++i) DrawSetting(i, i == current);
  MoveCursor(1, kSentenceRow);
  WriteText("  Enter saves them in VEXA.INI, ESC leaves\r\n");
  WriteText("  the configuration as it is.");
}

bool WriteAll(int16_t handle, const char* text) {
  int16_t n = Length(text);
  return Write(handle, text, static_cast<uint16_t>(n)) == n;
}

// "[section]" and every setting of that section as KEY=VALUE.
bool WriteSection(int16_t handle, const char* section) {
  bool ok = WriteAll(handle, "[") && WriteAll(handle, section) && WriteAll(handle, "]\r\n");
  for (int16_t i = 0; i < kSettingCount && ok; ++i)
    if (Same(kSettings[i].section, section))
      ok = WriteAll(handle, kSettings[i].key) && WriteAll(handle, "=") && WriteAll(handle, Value(i, chosen[i])) &&
           WriteAll(handle, "\r\n");
  return ok;
}

// VEXA.INI as the product ships it, with the chosen values.
bool SaveSettings() {
  int16_t handle = CreateFile("VEXA.INI", kAttributeArchive);
  if (handle < 0) return false;
  bool ok = WriteSection(handle, "Card") && WriteAll(handle, kMixerSection) && WriteSection(handle, "MIDI");
  return Close(handle) == 0 && ok;
}

// Shows the outcome in the window and waits for Enter or Esc.
void ShowOutcome(bool saved) {
  ClearWindow();
  MoveCursor(1, 3);
  if (saved) {
    WriteText("  The settings are saved in VEXA.INI in the\r\n");
    WriteText("  product's directory.");
  } else {
    WriteText("  VEXA.INI could not be written: the settings\r\n");
    WriteText("  are not saved.");
  }
  MoveCursor(1, 7);
  WriteText("  Press Enter to finish.");
  for (;;) {
    int16_t key = ReadKey();
    if (key == kKeyEnter || key == kKeyEsc) return;
    if (key == 0) ReadKey();
  }
}

// The settings screen until Enter or Esc; true for Enter.
bool ChooseSettings() {
  int16_t current = 0;
  DrawSettings(current);
  for (;;) {
    int16_t key = ReadKey();
    int16_t step = 0;
    int16_t next = current;
    if (key == kKeyEnter) return true;
    if (key == kKeyEsc) return false;
    if (key == kKeySpace) step = 1;
    if (key == 0) {
      key = ReadKey();
      if (key == kKeyUp) next = static_cast<int16_t>((current + kSettingCount - 1) % kSettingCount);
      if (key == kKeyDown) next = static_cast<int16_t>((current + 1) % kSettingCount);
      if (key == kKeyRight) step = 1;
      if (key == kKeyLeft) step = -1;
    }
    if (step != 0) {
      int16_t count = ValueCount(current);
      chosen[current] = static_cast<int16_t>((chosen[current] + count + step) % count);
    }
    if (next != current) DrawSetting(current, false);
    current = next;
    DrawSetting(current, true);
  }
}

}  // namespace

int16_t ProgramMain(int16_t, const char* const*) {
  SetDirectOutput(1);
  SetWrapAdvance(0);
  SetCursorShape(kCursorHidden);
  DrawBackdrop(kTitleBar, kKeyBar);
  OpenDialogueWindow();
  int16_t code = kExitSaved;
  if (ChooseSettings()) {
    bool saved = SaveSettings();
    if (!saved) code = kExitNotWritten;
    ShowOutcome(saved);
  }
  WipeToBlank();
  return code;
}
