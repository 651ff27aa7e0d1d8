// Key scripts: the text form of what the user types in a scripted run.
#ifndef VEXA_PLATFORM_HOST_KEY_SCRIPT_H
#define VEXA_PLATFORM_HOST_KEY_SCRIPT_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One moment at which the user types: at a prompt (poll 0), or just before
// the poll-th KeyWaiting check of the run.
struct KeyLine {
  long poll = 0;
  std::vector<uint8_t> codes;
  int sourceLine = 0;
};

// Parses a key script. Returns false with "line N: ..." in error for a bad
// token.
bool ParseKeyScript(const std::string& text, std::vector<KeyLine>* lines,
                    std::string* error);

}  // namespace host

#endif
