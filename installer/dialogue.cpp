// The screens of the install dialogue and its state machine.
#include "installer/dialogue.h"

#include "installer/destination.h"
#include "installer/free_space.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "screen/line_editor.h"

namespace {

enum : uint8_t { kAttrText = 0x1E, kAttrHeading = 0x1F, kAttrField = 0x0F };
// The edit field: window column 3 to 48 of window row 8.
enum { kFieldColumn = 3, kFieldRow = 8, kFieldWidth = 46 };

const char kPrompt1[] = "\n  Press Enter to continue installation or press\r\n";
const char kPrompt2[] = "  ESC to abort installation.\r\n";
const char kWarning[] = "\n\n  WARNING !\r\n";

// Written into the window that the install run has just cleared.
void ShowWelcome() {
  WriteFormatted("\n\n  Welcome to VEXA 1.0 installation program.\r\n");
  WriteFormatted("  Please follow installation steps to install\r\n  the software properly.\r\n");
  WriteFormatted("\n  VEXA 1.0 is licensed software. It may be used\r\n");
  WriteFormatted("  and copied only as its licence allows. Please\r\n");
  WriteFormatted("  read the licence before you install VEXA or\r\n");
  WriteFormatted("  pass a copy of it on to anyone else.\r\n");
  WriteFormatted(kPrompt1);
  WriteFormatted(kPrompt2);
}

void ShowDirectoryScreen() {
  ClearWindow();
  WriteFormatted("\n\n  Please edit the directory, where you wish to\r\n");
  WriteFormatted("  install VEXA. If the directory doesn't exist,\r\n");
  WriteFormatted("  it will be created by the installation program.\r\n");
  WriteFormatted("\n\n\n\n\n  Press Enter to continue installation or press\r\n");
  WriteFormatted(kPrompt2);
}

void ShowDirectoryWarning() {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrText);
  WriteFormatted("\n  Configuration program is not able to locate\r\n");
  WriteFormatted("  or create the specified directory.\r\n");
  WriteFormatted("\n  Press Enter to edit directory or ESC to abort\r\n");
  WriteFormatted("  installation.\r\n");
}

void ShowSpaceWarning(int32_t requiredKb, int32_t freeKb) {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrText);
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

void ShowFinal() {
  ClearWindow();
  WriteFormatted("\n\n  VEXA is now installed in the specified\r\n");
  WriteFormatted("  destination directory.\r\n");
  WriteFormatted("\n  The installation program will now start VEXA\r\n");
  WriteFormatted("  hardware configuration utility.\r\n");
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

int16_t PreCopyDialogue(const InstallHeader* header) {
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
        if (WaitEnterOrEsc() == kKeyEsc) return kDialogueAbort;
        state = kDirectory;
        break;
      case kDirectory:  // the path, from the default every time
        ShowDirectoryScreen();
        SetAttribute(kAttrField);
        FillEditBuffer(editBuffer, header->defaultDir);
        if (EditField(kFieldColumn, kFieldRow, editBuffer, kFieldWidth) == kKeyEsc)
          return kDialogueAbort;
        state = kPreparation;
        break;
      case kPreparation:  // make it the current drive and directory
        SetAttribute(kAttrText);
        state = PrepareDestination(editBuffer) < 0 ? kDirectoryWarning : kSpaceCheck;
        break;
      case kDirectoryWarning:
        ShowDirectoryWarning();
        if (WaitEnterOrEsc() == kKeyEsc) return kDialogueAbort;
        state = kDirectory;
        break;
      case kSpaceCheck:  // equal space is enough
        freeKb = CurrentDriveFreeKb();
        state = freeKb < header->requiredKb ? kSpaceWarning : kConfirmation;
        break;
      case kSpaceWarning:
        ShowSpaceWarning(header->requiredKb, freeKb);
        if (WaitEnterOrEsc() == kKeyEsc) return kDialogueAbort;
        state = kConfirmation;
        break;
      case kConfirmation:
        ShowConfirmation();
        return WaitEnterOrEsc() == kKeyEsc ? kDialogueAbort : kDialogueProceed;
    }
  }
}

int16_t PostCopyDialogue() {
  ShowFinal();
  return WaitEnterOrEsc() == kKeyEnter ? 1 : 0;
}

void ShowIncompleteWarning() {
  ClearWindow();
  SetAttribute(kAttrHeading);
  WriteFormatted(kWarning);
  SetAttribute(kAttrText);
  WriteFormatted("\n  Some files could not be installed, so the\r\n");
  WriteFormatted("  installation is not complete.\r\n");
  WriteFormatted("\n  Press Enter or ESC to finish installation.\r\n");
  WaitEnterOrEsc();
}
