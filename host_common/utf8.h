// UTF-8 as the tools read it from the command line and from files.
#ifndef VEXA_HOST_COMMON_UTF8_H
#define VEXA_HOST_COMMON_UTF8_H

#include <cstddef>
#include <string>

namespace host {

// The length of the UTF-8 character that starts text at at: 1 to 4 for a
// whole, well-formed one (no overlong form, no surrogate, at most
// U+10FFFF); 0 when none starts there.
size_t Utf8Length(const std::string& text, size_t at);

// The code point of the UTF-8 character of length n (from Utf8Length) at
// text[at].
char32_t Utf8CodePoint(const std::string& text, size_t at, size_t n);

// The UTF-8 form of code point c (at most U+10FFFF).
std::string Utf8Of(char32_t c);

}  // namespace host

#endif
