// The product texts: the block in the installer's load image that names the
// product on every screen, and the sentences made from it.
//
// The block's layout is in format/product_block.h.
#ifndef VEXA_INSTALLER_PRODUCT_TEXTS_H
#define VEXA_INSTALLER_PRODUCT_TEXTS_H

#include <stdint.h>

#include "format/product_block.h"
#include "payload/volume_stream.h"

// The installer's own block, in its load image; its initial contents are
// the defaults: "VEXA", "1.0", ", (C) 1994 VEXA Project", the default
// notice, "CONFIG.EXE".
extern ProductTexts gProductTexts;
// The characters of a field before its NUL, at most size.
int16_t FieldLength(const char* field, int16_t size);

// The window's text: 49 columns of 50, each line two blanks and at most 47
// characters.
enum { kTextColumns = 47 };
// The length of the first line of text when it is wrapped at blanks to at
// most width characters: the longest run of whole words that fits (a word
// longer than width is cut at width). *next is where the following line
// begins, its leading blank skipped. Returns 0 with *next 0 for "".
int16_t WrapLine(const char* text, int16_t width, int16_t* next);
// The lines that WrapLine makes of text.
int16_t WrappedLines(const char* text, int16_t width);

// The sentences that name the product, composed from the texts.
enum SentenceKind {
  kSentenceWelcome,    // "Welcome to VEXA 1.0 installation program."
  kSentenceNotice,     // the default notice
  kSentenceDirectory,  // "Please edit the directory, where you wish to install VEXA. ..."
  kSentenceInstalled,  // "VEXA is now installed in the specified destination directory."
  kSentenceStart,      // "The installation program will now start VEXA hardware ..."
};
enum { kSentenceSize = 320 };
// Writes the sentence into out (kSentenceSize bytes), NUL-terminated.
void ComposeSentence(const ProductTexts* texts, int16_t kind, char* out);

// The prompt for a volume set's next disk, into out (kSentenceSize bytes):
// "Insert disk 2 of VEXA into drive A: and press Enter.", behind what stood
// in the drive: "That is disk 3; insert disk 2 of ...", "That is a disk of
// another product or version; insert ...", "The disk cannot be read;
// insert ...". found is the disk of a wrong volume.
void ComposeDiskSentence(const ProductTexts* texts, DiskProblem problem, uint16_t disk, uint16_t found, char drive,
                         char* out);

// The rows the screens leave for the texts, so that no screen scrolls and
// the edit field stays on its row: the welcome sentence and the notice
// together (the last of the 7 rows only by starting the welcome screen one
// row higher); the directory paragraph.
enum { kWelcomeAndNoticeRows = 7, kDirectoryRows = 4 };
// The rows the welcome sentence and the notice take together.
int16_t WelcomeAndNoticeRows(const ProductTexts* texts);
// The title bar's text: the product, " Installation", the maker notice; it
// stands centred in the 80-column bar with at least one blank each side.
enum { kTitleBarColumns = 80, kTitleTextMax = 78 };
// Writes the 80-character title bar into out (81 bytes), NUL-terminated.
void ComposeTitleBar(const ProductTexts* texts, char* out);
// The length of the title bar's text.
int16_t TitleTextLength(const ProductTexts* texts);

#endif
