// Key scripts: the text form of what the user types in a scripted run.
#ifndef VEXA_PLATFORM_HOST_KEY_SCRIPT_H
#define VEXA_PLATFORM_HOST_KEY_SCRIPT_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// One moment at which the user types: at a prompt (poll 0), or just before
// the poll-th KeyWaiting check of the run. A disk line ("disk A: 2",
// "disk A: empty") types nothing: it changes the disk in a drive at the
// moment the next line that types is typed, as a user swaps floppies
// before typing.
struct KeyLine {
  long poll = 0;
  std::vector<uint8_t> codes;
  int sourceLine = 0;
  // A disk line: the drive's letter (upper case; 0 on other lines) and the
  // disk put in it, counted from 1 in the drive's set (--drive X=D1,D2,...),
  // 0 for none (the drive is empty: not ready).
  char diskDrive = 0;
  int disk = 0;
};

// Parses a key script. Returns false with "line N: ..." in error for a bad
// token.
bool ParseKeyScript(const std::string& text, std::vector<KeyLine>* lines,
                    std::string* error);

}  // namespace host

#endif
