/*
 * Turns the text of a key script into a list of KeyLine records. ParseKeyScript cuts the text into
 * lines, strips comments and skips blank lines, then hands the rest to ParseLine, which passes
 * disk lines to ParseDiskLine and otherwise reads an optional poll prefix followed by quoted text
 * and tokens. A helper that fails puts its reason in why; ParseKeyScript adds the line number and
 * stops, so lines then holds what was parsed before the bad line. The order of poll counts is
 * checked in ParseKeyScript, since it depends on earlier lines.
 */
#include "platform/host/key_script.h"

#include <cctype>
#include <charconv>
#include <map>

#include "platform/pc_keys.h"

namespace host {
namespace {

const std::map<std::string, int>& PlainKeys() {
  static const std::map<std::string, int> keys = {
      {"ENTER", kPcEnter}, {"ESC", kPcEsc}, {"BACKSPACE", kPcBackspace}, {"TAB", kPcTab}, {"SPACE", kPcSpace}};
  return keys;
}

// Extended keys: 0, then the scan code.
const std::map<std::string, int>& ExtendedKeys() {
  static const std::map<std::string, int> keys = [] {
    std::map<std::string, int> k = {
        {"HOME", kScanHome},  {"END", kScanEnd},     {"LEFT", kScanLeft},    {"RIGHT", kScanRight},
        {"UP", kScanUp},      {"DOWN", kScanDown},   {"PGUP", kScanPageUp},  {"PGDN", kScanPageDown},
        {"INS", kScanInsert}, {"DEL", kScanDelete}};
    // F10 becomes 59 + 10 - 1 = 68, which is kScanF10. F11 and F12 do not continue this run (133
    // and 134), so they have no name here; a script reaches them as ext:133 and ext:134.
    for (int f = 1; f <= 10; ++f) k["F" + std::to_string(f)] = kScanF1 + f - 1;
    return k;
  }();
  return keys;
}

// Digits only, the whole text, within [low, high].
bool Number(const std::string& text, long low, long high, long* value) {
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, *value);
  // The test of ec must come before *value is read: from_chars leaves it unwritten when it fails,
  // and Token passes an uninitialised n. "12x" fails because stop is not at the end, and "-0" on
  // its sign, which from_chars itself accepts.
  return !text.empty() && text[0] != '-' && ec == std::errc() && stop == end && *value >= low && *value <= high;
}

// Appends the codes of one token; false when it is not a token.
bool Token(const std::string& token, std::vector<uint8_t>* codes) {
  long n;
  // Names match in upper case only and the two prefixes in lower case only. A number out of range,
  // such as code:256, fails its branch and falls through to the last one, so it is reported as an
  // unknown key with codes untouched.
  if (PlainKeys().count(token)) {
    codes->push_back(static_cast<uint8_t>(PlainKeys().at(token)));
  } else if (ExtendedKeys().count(token)) {
    codes->push_back(0);
    codes->push_back(static_cast<uint8_t>(ExtendedKeys().at(token)));
  } else if (token.rfind("code:", 0) == 0 && Number(token.substr(5), 0, 255, &n)) {
    codes->push_back(static_cast<uint8_t>(n));
  } else if (token.rfind("ext:", 0) == 0 && Number(token.substr(4), 0, 255, &n)) {
    codes->push_back(0);
    codes->push_back(static_cast<uint8_t>(n));
  } else {
    return false;
  }
  return true;
}

// The words of a line, split at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    // Trailing blanks, including the \r of a CRLF line, end here and add no empty word.
    if (i >= text.size()) return words;
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    words.push_back(text.substr(i, end - i));
    i = end;
  }
}

// "disk X: N" or "disk X: empty".
bool ParseDiskLine(const std::vector<std::string>& words, KeyLine* line, std::string* why) {
  long n = 0;
  // Exactly three words are required, so "disk A:2" (two) and "disk A: 2 ENTER" (four) are both
  // refused. The size tests come first because they guard the indexing after them.
  bool letter = words.size() == 3 && words[1].size() == 2 && words[1][1] == ':' &&
                std::isalpha(static_cast<unsigned char>(words[1][0]));
  if (!letter || (words[2] != "empty" && !Number(words[2], 1, 999, &n))) {
    *why = "a disk line is disk X: N (the drive's N-th disk, from 1) or disk X: empty";
    return false;
  }
  line->diskDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(words[1][0])));
  // For "empty" n is still 0. Number accepts nothing below 1, so 0 cannot come from a written disk
  // number.
  line->disk = static_cast<int>(n);
  return true;
}

bool ParseLine(std::string text, KeyLine* line, std::string* why) {
  std::vector<std::string> words = Words(text);
  if (!words.empty() && words[0] == "disk") return ParseDiskLine(words, line, why);
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  };
  skipBlanks();
  // The blank after "poll" is part of the match; "poll" followed by a tab is read as a token and
  // refused as an unknown key.
  if (text.compare(i, 5, "poll ") == 0) {
    size_t colon = text.find(':', i);
    // In "poll 12: ESC" the colon is at 7, so two characters from 5 on give "12". Without a colon
    // digits is empty, which Number refuses.
    std::string digits = colon == std::string::npos ? "" : text.substr(i + 5, colon - i - 5);
    while (!digits.empty() && digits.back() == ' ') digits.pop_back();
    while (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
    if (!Number(digits, 1, 999999999, &line->poll)) {
      *why = "a poll line needs a count of 1 or more: poll N:";
      return false;
    }
    i = colon + 1;
  }
  while (true) {
    skipBlanks();
    // Reaching the end is success even with no codes, so "poll 13:" alone is a valid line that
    // types nothing.
    if (i >= text.size()) return true;
    if (text[i] == '"') {
      // There is no escape for a quote inside the text; a script types one with code:34. Blanks
      // inside the quotes are kept as codes.
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) {
        *why = "unterminated \"text\"";
        return false;
      }
      for (size_t k = i + 1; k < close; ++k) line->codes.push_back(static_cast<uint8_t>(text[k]));
      i = close + 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    std::string token = text.substr(i, end - i);
    if (!Token(token, &line->codes)) {
      *why = "unknown key '" + token + "'";
      return false;
    }
    i = end;
  }
}

}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<KeyLine>* lines,
                    std::string* error) {
  lines->clear();
  size_t start = 0;
  int number = 0;
  long lastPoll = 0;  // the count of the last poll line, and its line
  int lastPollLine = 0;
  // With <=, a text ending in a newline gives one more, empty line, which is skipped as blank. A
  // last line without a newline sets start to size + 1 and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A ';' outside a "text" starts a comment.
    bool quoted = false;
    // This must follow quotes just as ParseLine does, or "a;b" would be cut short. After an
    // unclosed quote a ';' stays in the line, and ParseLine then reports the quote.
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '"') quoted = !quoted;
      if (raw[k] == ';' && !quoted) {
        raw.resize(k);
        break;
      }
    }
    if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
    KeyLine line;
    line.sourceLine = number;
    std::string why;
    if (!ParseLine(raw, &line, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // Checks count from the run's start: a count not past an earlier poll
    // line's has gone by before this line's turn.
    if (line.poll != 0 && line.poll <= lastPoll) {
      *error = "line " + std::to_string(number) + ": poll " + std::to_string(line.poll) + ": comes after poll " +
               std::to_string(lastPoll) + ": (line " + std::to_string(lastPollLine) +
               "), and checks count from the run's start: its check would have passed";
      return false;
    }
    lines->push_back(line);
    // Lines without a count leave lastPoll alone, so a prompt line between two poll lines does not
    // reset the order: poll 5, ENTER, poll 1 is still refused.
    if (line.poll != 0) {
      lastPoll = line.poll;
      lastPollLine = number;
    }
  }
  return true;
}

}  // namespace host
