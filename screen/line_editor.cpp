#include "screen/line_editor.h"

#include "format/path_chars.h"
#include "format/upper_case.h"
#include "platform/console.h"
#include "platform/pc_keys.h"

namespace {

enum { kEnter = kPcEnter, kEsc = kPcEsc, kBackspace = kPcBackspace, kExtended = kPcExtended };
enum { kHome = kScanHome, kLeft = kScanLeft, kRight = kScanRight, kEnd = kScanEnd, kDelete = kScanDelete };
enum { kBeepHz = 300, kBeepMs = 20 };

struct Field {
  int16_t column, row, width;
  char* text;
  int16_t length;
  int16_t cursor;  // 0..length: where the next character goes
};

void Draw(const Field& f) {
  MoveCursor(f.column, f.row);
  for (int16_t k = 0; k < f.width; ++k)
    WriteChar(k < f.length ? static_cast<uint8_t>(f.text[k]) : ' ');
  int16_t shown = f.cursor < f.width ? f.cursor : f.width;
  MoveCursor(static_cast<int16_t>(f.column + shown), f.row);
}

void Beep() {
  Tone(kBeepHz);
  Pause(kBeepMs);
  ToneOff();
}

void RemoveAt(Field* f, int16_t index) {
  for (int16_t k = index; k + 1 < f->length; ++k) f->text[k] = f->text[k + 1];
  --f->length;
}

void Insert(Field* f, uint8_t code) {
  if (f->length >= f->width || code <= ' ' || IsForbiddenPathChar(code)) {
    Beep();
    return;
  }
  for (int16_t k = f->length; k > f->cursor; --k) f->text[k] = f->text[k - 1];
  f->text[f->cursor] = static_cast<char>(UpperCase(code));
  ++f->length;
  ++f->cursor;
}

void ExtendedKey(Field* f, int16_t scan) {
  if (scan == kHome) {
    f->cursor = 0;
  } else if (scan == kLeft) {
    if (f->cursor > 0) --f->cursor;
  } else if (scan == kRight) {
    if (f->cursor < f->length) ++f->cursor;
  } else if (scan == kEnd) {
    f->cursor = f->length;
  } else if (scan == kDelete) {
    if (f->cursor < f->length) RemoveAt(f, f->cursor);
  }
}

}  // namespace

EditEnd EditField(int16_t column, int16_t row, char* text, int16_t width) {
  Field f = {column, row, width, text, 0, 0};
  while (text[f.length] != '\0') ++f.length;
  f.cursor = f.length;
  for (;;) {
    // Draw; show the cursor only while the key is awaited.
    Draw(f);
    SetCursorShape(kCursorNormal);
    int16_t key = ReadKey();
    SetCursorShape(kCursorHidden);
    // Enter and Esc end the editing.
    if (key == kExtended) {
      ExtendedKey(&f, ReadKey());
    } else if (key == kBackspace) {
      if (f.cursor > 0) RemoveAt(&f, --f.cursor);
    } else if (key == kEnter || key == kEsc) {
      text[f.length] = '\0';
      return static_cast<EditEnd>(key);
    } else {
      Insert(&f, static_cast<uint8_t>(key));
    }
  }
}
