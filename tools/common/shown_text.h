// A name, path or argument as a tool shows it: one escaping for every text
// that came from a user or a file, so that nothing a tool prints can move
// the cursor, clear the terminal or break its lines.
#ifndef VEXA_TOOLS_COMMON_SHOWN_TEXT_H
#define VEXA_TOOLS_COMMON_SHOWN_TEXT_H

#include <string>

namespace shown_text {

// text with each byte below 20h, 7Fh and each byte that is no part of a
// well-formed UTF-8 character as \xNN; everything else as it is.
std::string Shown(const std::string& text);

// The same for each line of a text of several lines, its line breaks kept.
std::string ShownLines(const std::string& text);

// True when Shown(text) is text.
bool ShowsAsItIs(const std::string& text);

}  // namespace shown_text

#endif
