// The install dialogue: every screen in the dialogue window before and
// after the copy phase, and the key wait of its prompts.
#ifndef VEXA_INSTALLER_DIALOGUE_H
#define VEXA_INSTALLER_DIALOGUE_H

#include <stdint.h>

#include "format/payload_format.h"
#include "platform/pc_keys.h"

enum { kKeyEnter = kPcEnter, kKeyEsc = kPcEsc };

// Reads keys until Enter or Esc and returns that code; every other code,
// the halves of an extended key included, is dropped without a beep.
int16_t WaitEnterOrEsc();

enum class DialogueResult : int16_t { kAbort = 0, kProceed = 1 };
// Welcome, directory editing and preparation, the free-space check and the
// confirmation. Expects the dialogue window set and cleared with the
// dialogue's attribute (kAttrDialogue, screen/backdrop.h) current. When it
// proceeds, the destination is the current drive and directory, that
// attribute is current and the confirmation screen is shown.
DialogueResult PreCopyDialogue(const InstallHeader* header);

// What the user chose on the final screen.
enum class FinalChoice : int16_t { kFinish = 0, kStartProgram = 1 };

// The final screen. With a configuration program in the product texts it
// returns kStartProgram (Enter) or kFinish (Esc); without one it says the
// product is installed and returns kFinish on either key.
FinalChoice PostCopyDialogue();

// The warning after a copy phase in which some files could not be
// installed, or, when damaged, after a payload whose checksums did not
// match; returns on Enter or Esc, leaving the dialogue's attribute current.
void ShowIncompleteWarning(bool damaged);

#endif
