// A name, path or argument as a tool shows it in a message.
#ifndef VEXA_TOOLS_COMMON_SHOWN_TEXT_H
#define VEXA_TOOLS_COMMON_SHOWN_TEXT_H

#include <string>

namespace shown_text {

// text for a one-line message: control characters as \xNN.
std::string Shown(const std::string& text);

}  // namespace shown_text

#endif
