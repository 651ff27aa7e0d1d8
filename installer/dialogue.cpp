// The screens of the install dialogue and its state machine.
#include "installer/dialogue.h"

#include "format/payload_format.h"
#include "installer/destination.h"
#include "installer/free_space.h"
#include "installer/product_texts.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "screen/backdrop.h"
#include "screen/line_editor.h"

namespace {

// The window's text is in kAttrDialogue (screen/backdrop.h).
enum : uint8_t { kAttrHeading = 0x1F, kAttrField = 0x0F };
// The edit field: window column 3 to 48 of window row 8.
enum { kFieldColumn = 3, kFieldRow = 8 };

const char kPrompt1[] = "\n  Press Enter to continue installation or press\r\n";
const char kPrompt2[] = "  ESC to abort installation.\r\n";
const char kWarning[] = "\n\n  WARNING !\r\n";

// A sentence that names the product, two blanks before every line.
void WriteSentence(int16_t kind) {
  static char sentence[kSentenceSize];
  ComposeSentence(&gProductTexts, kind, sentence);
  const char* p = sentence;
  while (*p != '\0') {
    int16_t next;
    int16_t length = WrapLine(p, kTextColumns, &next);
    WriteText("  ");
    for (int16_t i = 0; i < length; ++i) WriteChar(static_cast<uint8_t>(p[i]));
    WriteText("\r\n");
    p += next;
  }
}

// The rights notice: the lines vexapack put into the block, or the default
// notice; one empty row above it.
void WriteNotice() {
  WriteText("\n");
  int16_t lines = gProductTexts.noticeLines;
  if (lines == 0) {
    WriteSentence(kSentenceNotice);
    return;
  }
  if (lines > kNoticeLines) lines = kNoticeLines;
  for (int16_t i = 0; i < lines; ++i) {
    WriteText("  ");
    const char* line = gProductTexts.notice[i];
    for (int16_t c = 0; c < FieldLength(line, kNoticeLineSize); ++c) WriteChar(static_cast<uint8_t>(line[c]));
    WriteText("\r\n");
  }
}

// Written into the window that the install run has just cleared. Texts
// that take every row the screen leaves them start one row higher, so that
// the last prompt's line break does not scroll the window.
void ShowWelcome() {
  WriteText(WelcomeAndNoticeRows(&gProductTexts) < kWelcomeAndNoticeRows ? "\n\n" : "\n");
  WriteSentence(kSentenceWelcome);
  WriteFormatted("  Please follow installation steps to install\r\n  the software properly.\r\n");
  WriteNotice();
  WriteFormatted(kPrompt1);
  WriteFormatted(kPrompt2);
}

void ShowDirectoryScreen() {
  ClearWindow();
  WriteText("\n\n");
  WriteSentence(kSentenceDirectory);
  WriteFormatted("\n\n\n\n\n  Press Enter to continue installation or press\r\n");
  WriteFormatted(kPrompt2);
}

void ShowDirectoryWarning() {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrDialogue);
  WriteFormatted("\n  Configuration program is not able to locate\r\n");
  WriteFormatted("  or create the specified directory.\r\n");
  WriteFormatted("\n  Press Enter to edit directory or ESC to abort\r\n");
  WriteFormatted("  installation.\r\n");
}

void ShowSpaceWarning(int32_t requiredKb, int32_t freeKb) {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrDialogue);
  WriteFormatted("\n  The program requires around %ldK of free\r\n", requiredKb);
  WriteFormatted("  space, but there is only %ldK free.\r\n", freeKb);
  WriteFormatted("\n  Press ESC to abort installation or Enter to\r\n");
  WriteFormatted("  continue anyway.\r\n");
}

void ShowConfirmation() {
  ClearWindow();
  WriteFormatted("\n\n  The installation program will now start\r\n");
  WriteFormatted("  copying files to the specified directory.\r\n");
  WriteFormatted(kPrompt1);
  WriteFormatted(kPrompt2);
}

// With a configuration program the final screen offers it; without one it
// only says that the product is installed.
void ShowFinal(bool offerProgram) {
  ClearWindow();
  WriteText("\n\n");
  WriteSentence(kSentenceInstalled);
  if (!offerProgram) {
    WriteFormatted("\n  Press Enter or ESC to finish installation.\r\n");
    return;
  }
  WriteText("\n");
  WriteSentence(kSentenceStart);
  WriteFormatted("\n  Press Enter to continue or ESC to skip\r\n");
  WriteFormatted("  hardware configuration and finish installation.\r\n");
}

// The edit buffer (kDefaultDirSize bytes) from defaultDir, which is
// NUL-terminated within its 80 bytes once read; the copy stops at the
// buffer's end all the same.
void FillEditBuffer(char* editBuffer, const char* defaultDir) {
  int16_t i = 0;
  for (; i < kDefaultDirSize - 1 && defaultDir[i] != '\0'; ++i) editBuffer[i] = defaultDir[i];
  editBuffer[i] = '\0';
}

// The current drive's free space in KB; DiskFree counts drives from 1 = A.
int32_t CurrentDriveFreeKb() {
  DiskSpace space;
  DiskFree(static_cast<uint8_t>(CurrentDrive() + 1), &space);
  return FreeSpaceKb(&space);
}

}  // namespace

int16_t WaitEnterOrEsc() {
  for (;;) {
    int16_t key = ReadKey();
    if (key == kKeyEnter || key == kKeyEsc) return key;
  }
}

DialogueResult PreCopyDialogue(const InstallHeader* header) {
  enum State { kWelcome, kDirectory, kPreparation, kDirectoryWarning, kSpaceCheck, kSpaceWarning,
               kConfirmation };
  State state = kWelcome;
  int32_t freeKb = 0;
  // Filled from the header's defaultDir each time the directory screen is
  // shown.
  char editBuffer[kDefaultDirSize];
  for (;;) {
    switch (state) {
      case kWelcome:
        ShowWelcome();
        if (WaitEnterOrEsc() == kKeyEsc) return DialogueResult::kAbort;
        state = kDirectory;
        break;
      case kDirectory:  // the path, from the default every time
        ShowDirectoryScreen();
        SetAttribute(kAttrField);
        FillEditBuffer(editBuffer, header->defaultDir);
        if (EditField(kFieldColumn, kFieldRow, editBuffer, kDestinationFieldWidth) == EditEnd::kEsc)
          return DialogueResult::kAbort;
        state = kPreparation;
        break;
      case kPreparation:  // make it the current drive and directory
        SetAttribute(kAttrDialogue);
        state = PrepareDestination(editBuffer) != DestinationResult::kOk ? kDirectoryWarning : kSpaceCheck;
        break;
      case kDirectoryWarning:
        ShowDirectoryWarning();
        if (WaitEnterOrEsc() == kKeyEsc) return DialogueResult::kAbort;
        state = kDirectory;
        break;
      case kSpaceCheck:  // equal space is enough
        freeKb = CurrentDriveFreeKb();
        state = SpaceSuffices(freeKb, header->requiredKb) ? kConfirmation : kSpaceWarning;
        break;
      case kSpaceWarning:
        ShowSpaceWarning(header->requiredKb, freeKb);
        if (WaitEnterOrEsc() == kKeyEsc) return DialogueResult::kAbort;
        state = kConfirmation;
        break;
      case kConfirmation:  // the last word before the copy
        ShowConfirmation();
        return WaitEnterOrEsc() == kKeyEsc ? DialogueResult::kAbort : DialogueResult::kProceed;
    }
  }
}

FinalChoice PostCopyDialogue() {
  bool offerProgram = gProductTexts.configProgram[0] != '\0';
  ShowFinal(offerProgram);
  return WaitEnterOrEsc() == kKeyEnter && offerProgram ? FinalChoice::kStartProgram : FinalChoice::kFinish;
}

void ShowIncompleteWarning(bool damaged) {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrDialogue);
  if (damaged) {
    WriteFormatted("\n  The installation file is damaged, so some\r\n");
    WriteFormatted("  installed files may be wrong.\r\n");
  } else {
    WriteFormatted("\n  Some files could not be installed, so the\r\n");
    WriteFormatted("  installation is not complete.\r\n");
  }
  WriteFormatted("\n  Press Enter or ESC to finish installation.\r\n");
  WaitEnterOrEsc();
}
