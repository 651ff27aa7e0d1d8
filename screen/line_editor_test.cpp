// The line editor on the host screen: tables of key sequences with the
// text returned and the beeps heard, and what the field shows at each wait.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/host/host_machine.h"
#include "platform/host/key_script.h"

namespace {

// The field as the dialogue places it: window 16..65 x 6..20, column 3,
// row 8, so screen columns 18 on, screen row 13.
enum { kFieldScreenColumn = 18, kFieldScreenRow = 13 };

// What the screen showed each time the editor waited for a code.
struct Wait {
  int shape, column, row;
  std::string field;
};

struct Editing {
  EditEnd result = EditEnd::kEsc;
  std::string text;
  int beeps = 0;
  bool beepsWellFormed = true;  // every refusal is Tone 300, Pause 20, ToneOff
  std::vector<Wait> waits;
  int shapeAfter = -1;
  host::Screen screen;  // as the editing left it
};

Editing Edit(const std::string& initial, int16_t width, const std::string& script) {
  host::Config cfg;
  std::string error;
  EXPECT_TRUE(host::ParseKeyScript(script, &cfg.keys, &error)) << error;
  host::Machine machine;
  host::Binding bound(machine);
  EXPECT_TRUE(machine.Start(cfg, &error)) << error;
  SetWrapAdvance(0);
  SetWindow(16, 6, 65, 20);
  SetAttribute(0x0F);
  Editing e;
  machine.hooks.screenChanged = [&] {
    e.waits.push_back({machine.screen.CursorShape(), machine.screen.CursorColumn(), machine.screen.CursorRow(),
                       machine.screen.RowText(kFieldScreenRow, kFieldScreenColumn,
                                     kFieldScreenColumn + width - 1)});
  };
  std::vector<char> buffer(initial.size() + width + 1, '#');
  std::copy(initial.begin(), initial.end(), buffer.begin());
  buffer[initial.size()] = '\0';
  e.result = EditField(3, 8, buffer.data(), width);
  e.shapeAfter = machine.screen.CursorShape();
  e.screen = machine.screen;
  e.text = buffer.data();
  const auto& ev = machine.events;
  for (size_t i = 0; i < ev.size(); ++i) {
    if (ev[i].kind != host::Event::kTone) continue;
    ++e.beeps;
    e.beepsWellFormed = e.beepsWellFormed && ev[i].value == 300 && i + 2 < ev.size() &&
                        ev[i + 1].kind == host::Event::kPause && ev[i + 1].value == 20 &&
                        ev[i + 2].kind == host::Event::kToneOff;
  }
  size_t expectedEvents = 3 * static_cast<size_t>(e.beeps);
  e.beepsWellFormed = e.beepsWellFormed && ev.size() == expectedEvents;
  return e;
}

struct Row {
  const char* what;
  std::string initial;
  int16_t width;
  std::string keys;
  EditEnd result;
  std::string text;
  int beeps;
};

const Row kRows[] = {
    {"Esc keeps the edit", "C:\\VEXA", 46, "BACKSPACE ESC", EditEnd::kEsc, "C:\\VEX", 0},
    {"Enter on empty", "", 46, "ENTER", EditEnd::kEnter, "", 0},
    {"untouched text returned as it was", "c:\\vexa", 46, "ENTER", EditEnd::kEnter, "c:\\vexa", 0},
    {"typed letters upper-cased", "c:\\", 46, "\"vexa1z\" ENTER", EditEnd::kEnter, "c:\\VEXA1Z", 0},
    {"movement on empty text", "", 46, "HOME END LEFT RIGHT DEL BACKSPACE ENTER", EditEnd::kEnter, "", 0},
    {"Backspace at 0, Left at 0", "AB", 46, "HOME BACKSPACE LEFT ENTER", EditEnd::kEnter, "AB", 0},
    {"Delete and Right at the end", "AB", 46, "DEL RIGHT ENTER", EditEnd::kEnter, "AB", 0},
    {"insert in the middle", "ACD", 46, "HOME RIGHT \"b\" \"x\" ENTER", EditEnd::kEnter, "ABXCD", 0},
    {"Delete at the cursor, cursor stays", "ABCD", 46, "HOME RIGHT DEL DEL \"z\" ENTER", EditEnd::kEnter, "AZD", 0},
    {"Backspace in the middle", "ABCD", 46, "LEFT BACKSPACE BACKSPACE \"q\" ENTER", EditEnd::kEnter, "AQD", 0},
    {"End after Home", "AB", 46, "HOME END \"c\" ENTER", EditEnd::kEnter, "ABC", 0},
    {"other extended keys do nothing", "AB", 46,
     "UP DOWN PGUP PGDN INS F1 F10 ext:1 ext:200 LEFT ENTER", EditEnd::kEnter, "AB", 0},
    {"extended keys with scan code 13 or 27 do not end", "AB", 46,
     "ext:13 ext:27 ext:8 \"c\" ENTER", EditEnd::kEnter, "ABC", 0},
    {"blank and control codes refused", "", 46,
     "SPACE code:1 code:2 code:7 code:9 code:10 code:26 code:28 code:31 \"a\" ENTER", EditEnd::kEnter, "A", 9},
    {"forbidden characters refused", "", 46, "\"*?;<>[]+=\" code:34 ENTER", EditEnd::kEnter, "", 10},
    {"path characters accepted anywhere", "", 46, "\"\\\\:.:/-_~!\" ENTER", EditEnd::kEnter,
     "\\\\:.:/-_~!", 0},
    {"full field refuses until shortened", "ABCDE", 5, "\"x\" LEFT \"y\" BACKSPACE \"z\" ENTER",
     EditEnd::kEnter, "ABCZE", 2},
    {"text longer than the field kept whole", "ABCDEFGH", 5, "ENTER", EditEnd::kEnter, "ABCDEFGH", 0},
    {"longer text: typing refused until below the width", "ABCDEFGH", 5,
     "\"x\" BACKSPACE BACKSPACE BACKSPACE \"y\" BACKSPACE \"z\" HOME DEL \"w\" ENTER", EditEnd::kEnter, "WBCDZ",
     2},
};

TEST(EditField, TableOfKeySequences) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    Editing e = Edit(row.initial, row.width, row.keys + "\n");
    EXPECT_EQ(e.result, row.result);
    EXPECT_EQ(e.text, row.text);
    EXPECT_EQ(e.beeps, row.beeps);
    EXPECT_TRUE(e.beepsWellFormed);
    EXPECT_EQ(e.shapeAfter, 0);
  }
}

TEST(EditField, CodesFrom127To255AreStoredUnchanged) {
  for (int first = 127; first <= 255; first += 46) {
    std::string keys, expected;
    for (int c = first; c < first + 46 && c <= 255; ++c) {
      keys += "code:" + std::to_string(c) + " ";
      expected += static_cast<char>(c);
    }
    Editing e = Edit("", 46, keys + "ENTER\n");
    EXPECT_EQ(e.text, expected);
    EXPECT_EQ(e.beeps, 0);
  }
}

TEST(EditField, RedrawsAfterEveryKeyAndShowsTheCursorOnlyWhileWaiting) {
  Editing e = Edit("ab", 6, "\"c\" HOME \"x\" LEFT DEL F1 ENTER\n");
  // One wait per code; the scan code of an extended key is read hidden.
  struct Expected {
    int shape, column;
    std::string field;
  };
  const Expected expected[] = {
      {2, 18 + 2, "ab    "},  // before "c": the initial text as it stands
      {2, 18 + 3, "abC   "},  // before Home
      {0, 0, "abC   "},       //   its scan code
      {2, 18 + 0, "abC   "},  // before "x"
      {2, 18 + 1, "XabC  "},  // before Left
      {0, 0, "XabC  "},
      {2, 18 + 0, "XabC  "},  // before Delete
      {0, 0, "XabC  "},
      {2, 18 + 0, "abC   "},  // before F1
      {0, 0, "abC   "},
      {2, 18 + 0, "abC   "},  // before Enter
  };
  ASSERT_EQ(e.waits.size(), std::size(expected));
  for (size_t i = 0; i < e.waits.size(); ++i) {
    SCOPED_TRACE("wait " + std::to_string(i + 1));
    EXPECT_EQ(e.waits[i].shape, expected[i].shape);
    if (expected[i].shape == 2) {
      EXPECT_EQ(e.waits[i].column, expected[i].column);
    }
    EXPECT_EQ(e.waits[i].row, 13);
    EXPECT_EQ(e.waits[i].field, expected[i].field);
  }
  // Drawn in the attribute that was current, and nothing beside the field.
  for (int col = 18; col < 24; ++col) EXPECT_EQ(e.screen.AttrAt(col, 13), 0x0F);
  EXPECT_EQ(e.screen.AttrAt(17, 13), 0x07);
  EXPECT_EQ(e.screen.AttrAt(24, 13), 0x07);
  EXPECT_EQ(e.text, "abC");
}

TEST(EditField, CursorOfAFullOrLongerTextStandsJustBehindTheField) {
  // Full: one cell behind the field.
  Editing full = Edit("ABCDE", 5, "LEFT ENTER\n");
  ASSERT_EQ(full.waits.size(), 3u);
  EXPECT_EQ(full.waits[0].column, 18 + 5);
  EXPECT_EQ(full.waits[2].column, 18 + 4);
  // Longer: its first width characters shown, the cursor at the same cell
  // until it comes back into the field.
  Editing longer = Edit("ABCDEFGH", 5, "LEFT LEFT LEFT LEFT ENTER\n");
  ASSERT_EQ(longer.waits.size(), 9u);
  const int columns[] = {23, 23, 23, 23, 22};  // index 8, 7, 6, 5, 4
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(longer.waits[2 * i].column, columns[i]) << i;
    EXPECT_EQ(longer.waits[2 * i].field, "ABCDE");
  }
}

}  // namespace
