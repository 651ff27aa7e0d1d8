// The product texts block with its defaults, and the sentences made of it.
#include "installer/product_texts.h"

// External linkage, never const, and visible outside the program even to
// the DOS build's whole-program optimisation: the compiler must read the
// block from memory, since vexapack changes it in the file after the build.
__attribute__((externally_visible)) ProductTexts gProductTexts = {
    {'V', 'X', 'P', 'T', 'E', 'X', 'T', '1'},
    "VEXA",
    "1.0",
    ", (C) 1994 VEXA Project",
    0,
    {{0}},
    "CONFIG.EXE",
    {0, 0},
};

namespace {

const char kInstallation[] = " Installation";

struct Builder {
  char* out;
  int16_t length;
  int16_t capacity;
};

// Two limits hold together: size bounds the read, since a field that fills its array has no NUL,
// and capacity bounds the write with one byte kept for the NUL. Text that doesn't fit is cut
// without notice, so a sentence holds at most 319 characters.
void Append(Builder* b, const char* text, int16_t size) {
  for (int16_t i = 0; i < size && text[i] != '\0' && b->length < b->capacity - 1; ++i)
    b->out[b->length++] = text[i];
  b->out[b->length] = '\0';
}

void AppendText(Builder* b, const char* text) { Append(b, text, kSentenceSize); }

// "VEXA 1.0", or the name alone when the version is empty.
void AppendNameAndVersion(Builder* b, const ProductTexts* texts) {
  Append(b, texts->product, kProductNameSize);
  // Tested before the blank is added, so an empty version leaves no second blank in front of the
  // words that follow.
  if (FieldLength(texts->version, kProductVersionSize) == 0) return;
  AppendText(b, " ");
  Append(b, texts->version, kProductVersionSize);
}

}  // namespace

int16_t FieldLength(const char* field, int16_t size) {
  int16_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return n;
}

int16_t WrapLine(const char* text, int16_t width, int16_t* next) {
  // Counting goes one past width, to tell a text that fits from a longer one: 11 characters at
  // width 11 stop at 11 and are the last line, 12 stop at 12 and must be broken.
  int16_t rest = 0;
  while (rest <= width && text[rest] != '\0') ++rest;
  if (rest <= width) {
    *next = rest;
    return rest;
  }
  // text[width] exists: a blank there ends a line of exactly width.
  for (int16_t i = width; i > 0; --i)
    if (text[i] == ' ') {
      *next = static_cast<int16_t>(i + 1);
      // Just this one blank is dropped; a second blank before it stays in the line. Index 0 is not
      // tried, as a break there would give an empty line.
      return i;
    }
  *next = width;
  // No blank to break at, so nothing is skipped. Width must be at least 1, or *next would be 0 and
  // a caller's loop would not advance.
  return width;
}

int16_t WrappedLines(const char* text, int16_t width) {
  int16_t lines = 0;
  while (*text != '\0') {
    int16_t next;
    WrapLine(text, width, &next);
    text += next;
    ++lines;
  }
  return lines;
}

void ComposeSentence(const ProductTexts* texts, int16_t kind, char* out) {
  Builder b = {out, 0, kSentenceSize};
  // A kind outside the enum matches no case and leaves this empty string.
  out[0] = '\0';
  switch (kind) {
    case kSentenceWelcome:
      AppendText(&b, "Welcome to ");
      AppendNameAndVersion(&b, texts);
      AppendText(&b, " installation program.");
      break;
    case kSentenceNotice:
      AppendNameAndVersion(&b, texts);
      AppendText(&b, " is licensed software. It may be used and copied only as its licence allows. "
                     "Please read the licence before you install ");
      Append(&b, texts->product, kProductNameSize);
      AppendText(&b, " or pass a copy of it on to anyone else.");
      break;
    case kSentenceDirectory:
      AppendText(&b, "Please edit the directory, where you wish to install ");
      Append(&b, texts->product, kProductNameSize);
      AppendText(&b, ". If the directory doesn't exist, it will be created by the installation program.");
      break;
    case kSentenceInstalled:
      Append(&b, texts->product, kProductNameSize);
      AppendText(&b, " is now installed in the specified destination directory.");
      break;
    case kSentenceStart:
      AppendText(&b, "The installation program will now start ");
      Append(&b, texts->product, kProductNameSize);
      AppendText(&b, " hardware configuration utility.");
      break;
  }
}

namespace {

// Digits are filled from the back, as the lowest comes first: five places hold 65535, the largest
// n. The loop runs once even for 0, which gives "0".
void AppendNumber(Builder* b, uint16_t n) {
  char digits[6];
  int16_t at = 5;
  digits[at] = '\0';
  do {
    digits[--at] = static_cast<char>('0' + n % 10);
    n = static_cast<uint16_t>(n / 10);
  } while (n != 0);
  AppendText(b, digits + at);
}

}  // namespace

void ComposeDiskSentence(const ProductTexts* texts, DiskProblem problem, uint16_t disk, uint16_t found, char drive,
                         char* out) {
  Builder b = {out, 0, kSentenceSize};
  out[0] = '\0';
  switch (problem) {
    case DiskProblem::kOtherSet: AppendText(&b, "That is a disk of another product or version; i"); break;
    case DiskProblem::kWrongDisk:
      AppendText(&b, "That is disk ");
      AppendNumber(&b, found);
      AppendText(&b, "; i");
      break;
    case DiskProblem::kUnreadable: AppendText(&b, "The disk cannot be read; i"); break;
    case DiskProblem::kNone:
    case DiskProblem::kMissing: AppendText(&b, "I"); break;
  }
  AppendText(&b, "nsert disk ");
  AppendNumber(&b, disk);
  AppendText(&b, " of ");
  Append(&b, texts->product, kProductNameSize);
  char place[] = " into drive A: and press Enter.";
  place[12] = drive;
  AppendText(&b, place);
}

int16_t WelcomeAndNoticeRows(const ProductTexts* texts) {
  char sentence[kSentenceSize];
  ComposeSentence(texts, kSentenceWelcome, sentence);
  int16_t rows = WrappedLines(sentence, kTextColumns);
  int16_t lines = texts->noticeLines;
  if (lines > kNoticeLines) lines = kNoticeLines;
  if (lines != 0) return static_cast<int16_t>(rows + lines);
  // No notice lines of its own means the default notice is shown, so that is measured. The
  // defaults take 1 + 4 = 5 rows.
  ComposeSentence(texts, kSentenceNotice, sentence);
  return static_cast<int16_t>(rows + WrappedLines(sentence, kTextColumns));
}

int16_t TitleTextLength(const ProductTexts* texts) {
  // sizeof counts the NUL, hence the 1 less: 4 + 13 + 23 = 40 for the defaults.
  return static_cast<int16_t>(FieldLength(texts->product, kProductNameSize) + (sizeof kInstallation - 1) +
                              FieldLength(texts->maker, kMakerSize));
}

void ComposeTitleBar(const ProductTexts* texts, char* out) {
  int16_t length = TitleTextLength(texts);
  // An odd blank goes to the right: 39 characters leave 41, so 20 before and 21 after. Text of 80
  // or more starts at column 0.
  int16_t left = length < kTitleBarColumns ? static_cast<int16_t>((kTitleBarColumns - length) / 2) : 0;
  for (int16_t i = 0; i < kTitleBarColumns; ++i) out[i] = ' ';
  // The room from left to the bar's end, plus one for the NUL, so the last NUL possible falls on
  // out[80].
  Builder b = {out + left, 0, static_cast<int16_t>(kTitleBarColumns - left + 1)};
  Append(&b, texts->product, kProductNameSize);
  AppendText(&b, kInstallation);
  Append(&b, texts->maker, kMakerSize);
  // The builder's NUL lands inside the bar unless the text fills it.
  if (left + b.length < kTitleBarColumns) out[left + b.length] = ' ';
  out[kTitleBarColumns] = '\0';
}
