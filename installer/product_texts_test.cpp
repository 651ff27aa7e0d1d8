// The product texts block's defaults and the wrapping of its sentences.
#include "installer/product_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks the text as a caller drawing it would: n characters are kept and next is the step, so a
// blank skipped at a break shows up in no line. Each call also checks that WrappedLines counts the
// same lines.
std::vector<std::string> Wrapped(const std::string& text, int16_t width) {
  std::vector<std::string> lines;
  const char* p = text.c_str();
  while (*p) {
    int16_t next;
    int16_t n = WrapLine(p, width, &next);
    lines.emplace_back(p, n);
    p += next;
  }
  EXPECT_EQ(WrappedLines(text.c_str(), width), static_cast<int16_t>(lines.size()));
  return lines;
}

TEST(WrapLine, BreaksAtTheLastBlankThatFits) {
  struct Case {
    const char* text;
    int16_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"one two three", 7, {"one two", "three"}},
      // A blank just past the width ends a line of exactly the width.
      {"abcde fgh", 5, {"abcde", "fgh"}},
      // A word longer than the width is cut at the width.
      {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},
      // Of two blanks, the one at the width ends the line.
      {"a  b", 2, {"a ", "b"}},
  };
  // The text is added to the message because the loop runs every case through one expectation.
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text;
}

// The string is built up to the NUL, so a sentence without one would not compare equal to its
// expected text.
std::string Sentence(const ProductTexts& texts, int16_t kind) {
  char out[kSentenceSize];
  ComposeSentence(&texts, kind, out);
  return out;
}

// Works on gProductTexts itself, so a change to a default, to a sentence or to the wrapping shows
// here. The expected lines are written out in full rather than computed from the fields.
TEST(ProductTexts, TheDefaultsMakeTheScreensAsTheyAlwaysWere) {
  const ProductTexts& t = gProductTexts;
  // The length is given because the signature's eight characters have no NUL after them.
  EXPECT_EQ(std::string(t.signature, 8), "VXPTEXT1");
  EXPECT_EQ(Wrapped(Sentence(t, kSentenceWelcome), kTextColumns),
            (std::vector<std::string>{"Welcome to VEXA 1.0 installation program."}));
  EXPECT_EQ(Wrapped(Sentence(t, kSentenceNotice), kTextColumns),
            (std::vector<std::string>{"VEXA 1.0 is licensed software. It may be used",
                                      "and copied only as its licence allows. Please",
                                      "read the licence before you install VEXA or",
                                      "pass a copy of it on to anyone else."}));
  EXPECT_EQ(Wrapped(Sentence(t, kSentenceDirectory), kTextColumns),
            (std::vector<std::string>{"Please edit the directory, where you wish to",
                                      "install VEXA. If the directory doesn't exist,",
                                      "it will be created by the installation program."}));
  EXPECT_EQ(Wrapped(Sentence(t, kSentenceInstalled), kTextColumns),
            (std::vector<std::string>{"VEXA is now installed in the specified", "destination directory."}));
  EXPECT_EQ(Wrapped(Sentence(t, kSentenceStart), kTextColumns),
            (std::vector<std::string>{"The installation program will now start VEXA",
                                      "hardware configuration utility."}));
  char bar[81];
  ComposeTitleBar(&t, bar);
  // The text is 4 + 13 + 23 = 40 characters, which leaves 20 blanks on each side.
  EXPECT_EQ(std::string(bar), std::string(20, ' ') + "VEXA Installation, (C) 1994 VEXA Project" + std::string(20, ' '));
}

TEST(ProductTexts, TitleBarCentresItsTextAndFieldsWithoutNulAreBounded) {
  // A copy, so that the changes below don't reach the global block that the test of the defaults
  // reads.
  ProductTexts t = gProductTexts;
  std::memset(t.product, 0, sizeof t.product);
  std::strcpy(t.product, "ZAP");
  char bar[81];
  ComposeTitleBar(&t, bar);  // 39 characters: 20 blanks before, 21 after
  EXPECT_EQ(std::string(bar), std::string(20, ' ') + "ZAP Installation, (C) 1994 VEXA Project" + std::string(21, ' '));
  EXPECT_EQ(Sentence(t, kSentenceWelcome), "Welcome to ZAP 1.0 installation program.");
  // An empty version must take its leading blank with it, leaving one blank between the name and
  // "installation".
  std::memset(t.version, 0, sizeof t.version);
  EXPECT_EQ(Sentence(t, kSentenceWelcome), "Welcome to ZAP installation program.");
  // Every field full and without NUL: cut at its size, the bar stays 80.
  std::memset(t.product, 'P', sizeof t.product);
  std::memset(t.maker, 'M', sizeof t.maker);
  ComposeTitleBar(&t, bar);
  EXPECT_EQ(std::strlen(bar), 80u);
  // The product is cut at its 48 characters and " Installation" takes 13, so 80 - 61 = 19 places
  // are left for the maker, whose remaining characters are dropped.
  EXPECT_EQ(std::string(bar), std::string(48, 'P') + " Installation" + std::string(19, 'M'));
  // Here the product's size alone ends the name, as the sentence has room to spare: reading past
  // the field would bring in bytes of the next one.
  EXPECT_EQ(Sentence(t, kSentenceInstalled), std::string(48, 'P') + " is now installed in the specified destination directory.");
  std::memset(t.version, 'V', sizeof t.version);
  EXPECT_LT(Sentence(t, kSentenceNotice).size(), static_cast<size_t>(kSentenceSize));
}

}  // namespace
