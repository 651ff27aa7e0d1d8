// The product texts: the block in the installer's load image that names the
// product on every screen, and the sentences made from it.
//
// The block is 304 bytes of characters (CP437), found by its 8-byte
// signature; vexapack fills it in the stub, the host engine copies it from
// the installer file before a run. Every field is NUL-padded; a reader
// bounds each by its size, so a field without NUL is cut, never overrun.
//
//   offset  size  field
//        0     8  signature "VXPTEXT1"
//        8    48  product name, at most 47 characters
//       56    16  product version, at most 15 ("" leaves it out)
//       72    24  maker notice of the title bar, at most 23
//       96     1  count of notice lines: 0 the default notice, else 1..4
//       97   192  four notice lines of 48 bytes, at most 47 characters each
//      289    13  configuration program, an 8.3 name; "" for none
//      302     2  zero
#ifndef VEXA_INSTALLER_PRODUCT_TEXTS_H
#define VEXA_INSTALLER_PRODUCT_TEXTS_H

#include <stdint.h>

enum {
  kProductSignatureSize = 8,
  kProductNameSize = 48,
  kProductVersionSize = 16,
  kMakerSize = 24,
  kNoticeLines = 4,
  kNoticeLineSize = 48,
  kConfigProgramSize = 13,
  kProductTextsSize = 304,
};

struct ProductTexts {
  char signature[kProductSignatureSize];
  char product[kProductNameSize];
  char version[kProductVersionSize];
  char maker[kMakerSize];
  uint8_t noticeLines;
  char notice[kNoticeLines][kNoticeLineSize];
  char configProgram[kConfigProgramSize];
  uint8_t zero[2];
};
static_assert(sizeof(ProductTexts) == kProductTextsSize, "the block is 304 bytes without padding");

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
// insert ...". problem is a DiskProblem; found the disk of a wrong volume.
void ComposeDiskSentence(const ProductTexts* texts, int16_t problem, uint16_t disk, uint16_t found, char drive,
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
