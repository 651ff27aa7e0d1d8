// The one escaping of what the tools show.
#include "tools/common/shown_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownText, ControlCodesDeleteAndBytesThatAreNoUtf8AreEscaped) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"\x1B[2JA.TXT", "\\x1B[2JA.TXT"},
      {"a\tb\r\n\x7F", "a\\x09b\\x0D\\x0A\\x7F"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC3", "\\xC3"},                  // cut short
      {"\xC3(", "\\xC3("},                // no continuation byte
      {"\xC0\xAF", "\\xC0\\xAF"},         // overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_text::Shown(c.text), c.shown) << c.shown;
    EXPECT_EQ(shown_text::ShowsAsItIs(c.text), c.text == c.shown) << c.shown;
    // An escape is itself plain ASCII, backslash included, so showing a text again changes
    // nothing. It also means that a shown text cannot be turned back: the four characters \x1B
    // look like the escaped byte.
    EXPECT_EQ(shown_text::Shown(c.shown), c.shown) << "shown twice";
  }
  // The break at the end survives once, with no extra line after it.
  EXPECT_EQ(shown_text::ShownLines("a\x1B\nb\n"), "a\\x1B\nb\n");
}

}  // namespace
