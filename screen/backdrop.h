// The installer's look, which all its screens share and a program built
// beside it (the demo's configuration program) takes on: the shaded
// backdrop under a title bar and a key bar, the dialogue window in the
// middle, and the wipe to a blank screen at the end. Defined inline: the
// installer draws each once, and a call of its own would cost the stub's
// bytes.
#ifndef VEXA_SCREEN_BACKDROP_H
#define VEXA_SCREEN_BACKDROP_H

#include <stdint.h>

#include "platform/console.h"
#include "screen/wipe.h"

enum : uint8_t {
  kAttrShade = 0x7E,
  kAttrTitle = 0x1F,
  kAttrStatus = 0x17,
  kAttrDialogue = 0x1E,
  kAttrCleared = 0x07,
};
// The dialogue window in screen coordinates.
enum { kWindowLeft = 16, kWindowTop = 6, kWindowRight = 65, kWindowBottom = 20 };
enum { kBackdropShade = 177, kBackdropBlank = 32 };

// Wipes the shade over the whole screen, then writes titleBar on row 1 and
// keyBar on row 25, 80 characters each. Expects the whole screen as window
// and a wrap advance of 0.
inline void DrawBackdrop(const char* titleBar, const char* keyBar) {
  SetAttribute(kAttrShade);
  DiagonalWipe(kBackdropShade);
  MoveCursor(1, 1);
  SetAttribute(kAttrTitle);
  WriteText(titleBar);
  MoveCursor(1, 25);
  SetAttribute(kAttrStatus);
  WriteText(keyBar);
}
// Sets the dialogue window and clears it; kAttrDialogue stays current.
inline void OpenDialogueWindow() {
  SetWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);
  SetAttribute(kAttrDialogue);
  ClearWindow();
}
// Wipes the whole screen blank in kAttrCleared and leaves the cursor shown
// at the upper left.
inline void WipeToBlank() {
  SetWindow(1, 1, 80, 25);
  SetAttribute(kAttrCleared);
  DiagonalWipe(kBackdropBlank);
  MoveCursor(1, 1);
  SetCursorShape(kCursorNormal);
}

#endif
