#include "installer/dialogue.h"

#include "platform/console.h"

int16_t WaitEnterOrEsc() {
  for (;;) {
    int16_t key = ReadKey();
    if (key == kKeyEnter || key == kKeyEsc) return key;
  }
}

int16_t PreCopyDialogue(const InstallHeader*) { return kDialogueProceed; }

int16_t PostCopyDialogue() { return 0; }
