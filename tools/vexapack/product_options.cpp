/*
 * Fills and checks the texts that an installer shows, and checks the other build values.
 * FillProductTexts finds the one block in the stub, edits a copy of it field by field, measures
 * the copy against the screens and only then writes it back, so a refused option leaves the stub's
 * bytes as they were. Texts arrive as UTF-8, are stored in zero-filled code page 437 fields and
 * are turned back into UTF-8 for listings. The functions that read texts out of an executable use
 * its first block and have nothing to report when there is none.
 */
#include "tools/vexapack/product_options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "format/payload_rules.h"
#include "host_common/cp437.h"
#include "host_common/local_time.h"
#include "host_common/utf8.h"
#include "installer/product_texts.h"
#include "tools/common/command_line.h"
#include "tools/common/whole_file.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/floppy_image.h"

namespace vexapack {
namespace {

// The text in CP437; false with the fault in why.
bool ToCp437(const std::string& utf8, std::string* out, std::string* why) {
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    // The loop has no step of its own: Cp437FromUtf8 gets the address of at to move it past the
    // character. start keeps the beginning for the message.
    size_t start = at;
    unsigned char lead = static_cast<unsigned char>(utf8[at]);
    // The control codes below 32 and 127 are no characters of a text.
    int c = lead < 32 || lead == 127 ? -1 : host::Cp437FromUtf8(utf8, &at);
    if (c < 0) {
      // A control code, or a byte for which Utf8Length gives 0, is reported by number, so a tab
      // reads "code 9". Any other character is quoted whole.
      size_t n = host::Utf8Length(utf8, start);
      std::string shown = n == 0 || lead < 32 || lead == 127 ? "code " + std::to_string(lead)
                                                             : "'" + utf8.substr(start, n) + "'";
      *why = "holds the character " + shown + ", which is not in code page 437";
      return false;
    }
    out->push_back(static_cast<char>(c));
  }
  return true;
}

std::string ToUtf8(const char* field, int16_t size) {
  std::string s;
  for (int16_t i = 0; i < FieldLength(field, size); ++i) s += host::Cp437Glyph(static_cast<uint8_t>(field[i]));
  return s;
}

// Clearing the field first leaves nothing of a longer old text behind the new one and keeps the
// last byte zero. A text that is too long is cut to size - 1 bytes, so callers check the length
// beforehand to report it.
void SetField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

// The separator that joins the maker's notice to the title bar's
// "PRODUCT Installation", as the stub's own notice begins.
const char kMakerSeparator[] = ", ";

// One text option into its field of size bytes (at most size - 1
// characters), after prefix when that is given; a text of blanks only is
// empty.
bool TextOption(const char* option, const std::string& value, size_t size, bool mayBeEmpty, char* field,
                std::string* error, const std::string& prefix = "") {
  std::string text, why;
  std::string named = std::string(option) + " '" + value + "': ";
  if (!ToCp437(value, &text, &why)) {
    *error = named + why;
    return false;
  }
  // Only a text made up wholly of blanks is cleared; blanks around other characters are kept and
  // counted.
  if (text.find_first_not_of(' ') == std::string::npos) text.clear();
  if (text.empty() && !mayBeEmpty) {
    *error = named + "must not be empty";
    return false;
  }
  // An empty text takes no prefix, so clearing the maker leaves no lone separator in the title
  // bar.
  size_t added = text.empty() ? 0 : prefix.size();
  // The count is of converted text, one byte for each character, so a two-byte UTF-8 letter counts
  // once. A maker field with room for 23 characters leaves 21 after ", ", and 24 letters are
  // refused with that smaller number.
  if (text.size() + added > size - 1) {
    *error = named + "is " + std::to_string(text.size()) + " characters; it holds at most " +
             std::to_string(size - 1 - added) +
             (added ? " (the '" + prefix + "' that joins it to the title takes " + std::to_string(added) + ")" : "");
    return false;
  }
  SetField(field, size, text.empty() ? text : prefix + text);
  return true;
}

// Reads the notice file, splits it into lines and converts them into the rows of texts. A fault in
// a later line leaves texts partly changed; FillProductTexts passes its own copy and drops it on
// false.
bool NoticeOption(const char* option, const std::string& path, ProductTexts* texts, std::string* error) {
  std::string named = std::string(option) + " " + path + ": ";
  // Four lines of 47 characters, each at most three bytes of UTF-8, and
  // their line ends: a larger file is no notice and is not read.
  const whole_file::Limits limits{4096, "a notice"};
  std::string all, unread;
  if (!whole_file::ReadText(path, &all, &unread, limits)) {
    *error = std::string(option) + " " + unread;
    return false;
  }
  // A byte order mark is no character of the notice.
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
  std::vector<std::string> lines;
  // A line feed ends a line and does not start another, so "a\nb\n" gives 2 lines, "\n" gives one
  // blank line and an empty file gives none.
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // DOS line ends leave a carriage return here. If it stayed, ToCp437 would refuse the line for
    // holding a control code.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end == std::string::npos ? all.size() : end + 1;
  }
  if (lines.empty() || lines.size() > kNoticeLines) {
    *error = named + "has " + std::to_string(lines.size()) + " lines; a notice has 1 to 4";
    return false;
  }
  // Blank lines beside lines of text are allowed. A tab counts as blank in this test, but ToCp437
  // still refuses it below when another line has text.
  if (std::all_of(lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find_first_not_of(" \t") == std::string::npos; })) {
    *error = named + "has only blank lines; a notice has 1 to 4 lines of text";
    return false;
  }
  // All rows are cleared, not just those written below, so a shorter notice leaves no rows of the
  // stub's own.
  std::memset(texts->notice, 0, sizeof texts->notice);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text, why;
    if (!ToCp437(lines[i], &text, &why)) {
      *error = named + "line " + std::to_string(i + 1) + " " + why;
      return false;
    }
    if (text.size() > kTextColumns) {
      *error = named + "line " + std::to_string(i + 1) + " is " + std::to_string(text.size()) +
               " characters; a notice line holds at most 47";
      return false;
    }
    SetField(texts->notice[i], kNoticeLineSize, text);
  }
  texts->noticeLines = static_cast<uint8_t>(lines.size());
  return true;
}

bool ConfigProgramOption(const char* option, const std::string& value, ProductTexts* texts, std::string* error) {
  std::string name, why;
  std::string lower;
  // The lowered copy serves only the comparison with "none", so NONE and None match too;
  // DosFileName gets the value as it was typed. An empty field is how "no program" is stored.
  for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "none") {
    name.clear();
  } else if (!DosFileName(value, &name, &why)) {
    *error = std::string(option) + " '" + value + "': " + why + "; or none";
    return false;
  } else if (!IsProgramName(name.c_str())) {
    // DOS would load any other file as a .COM program and run its bytes.
    *error = std::string(option) + " '" + value + "': not a program's name: it must end in .EXE or .COM; or none";
    return false;
  }
  SetField(texts->configProgram, kConfigProgramSize, name);
  return true;
}

int16_t SentenceLines(const ProductTexts& texts, int16_t kind) {
  char sentence[kSentenceSize];
  ComposeSentence(&texts, kind, sentence);
  return WrappedLines(sentence, kTextColumns);
}

// The first word of the sentence that WrapLine has to cut, or "".
std::string CutWord(const ProductTexts& texts, int16_t kind) {
  char sentence[kSentenceSize];
  ComposeSentence(&texts, kind, sentence);
  for (const char* p = sentence; *p != '\0';) {
    int16_t next;
    int16_t length = WrapLine(p, kTextColumns, &next);
    // When the next line starts right where this one ends, and not at a blank, the break fell
    // inside a word, and that word begins at p. A name of 47 W's with the sentence's full stop
    // makes 48 characters: length and next are both 47 and p[47] is the full stop.
    if (next == length && p[length] != '\0' && p[length] != ' ') {
      std::string word = p;
      // For the last word find gives npos, and substr then takes everything that is left.
      return word.substr(0, word.find(' '));
    }
    p += next;
  }
  return "";
}

// The product texts of the first block in exe; false when it has none.
bool FirstTexts(const std::vector<uint8_t>& exe, ProductTexts* texts) {
  int32_t block = FindProductBlock(exe.data(), static_cast<uint32_t>(exe.size()), 0);
  if (block < 0) return false;
  std::memcpy(texts, &exe[static_cast<size_t>(block)], kProductTextsSize);
  return true;
}

// The configuration program the texts name; empty for none.
std::string ConfigProgramOf(const ProductTexts& t) {
  return std::string(t.configProgram, static_cast<size_t>(FieldLength(t.configProgram, kConfigProgramSize)));
}

}  // namespace

bool CheckProductTexts(const ProductTexts& texts, std::string* why, const ProductTextNames& names) {
  // The product, " Installation" with its 13 characters and the maker share one row. A name of 43,
  // a maker of 21 and the 2 characters that join it make 43 + 13 + 2 + 21 = 79, one too many,
  // although each fits its own field.
  int16_t title = TitleTextLength(&texts);
  if (title > kTitleTextMax) {
    *why = std::string(names.product) + ": the title bar's text (the product, \" Installation\" and the --maker notice) is " +
           std::to_string(title) + " characters; the title bar holds at most 78";
    return false;
  }
  for (int16_t kind : {kSentenceWelcome, kSentenceNotice, kSentenceDirectory, kSentenceInstalled, kSentenceStart}) {
    std::string word = CutWord(texts, kind);
    // The notice sentence is shown only as the default notice. When the texts carry notice lines
    // of their own, a cut word in that sentence does not matter.
    if (word.empty() || (kind == kSentenceNotice && texts.noticeLines != 0)) continue;
    // The sentence may put a full stop or a comma right behind the name's
    // word: the count is of what the user typed, and the message says so.
    std::string typed = word, product(texts.product, static_cast<size_t>(FieldLength(texts.product, kProductNameSize)));
    // The mark counts as the sentence's own only if the name holds the word without it and nowhere
    // with it. A full stop that belongs to the name stays in the count.
    bool punctuated = word.size() > 1 && (word.back() == '.' || word.back() == ',') &&
                      product.find(word) == std::string::npos &&
                      product.find(word.substr(0, word.size() - 1)) != std::string::npos;
    if (punctuated) typed.pop_back();
    *why = std::string(names.product) + ": the word '" + ToUtf8(typed.c_str(), static_cast<int16_t>(typed.size())) + "' is " +
           std::to_string(typed.size()) + " characters" +
           (punctuated ? std::string(", and the sentence puts '") + word.back() + "' behind it" : std::string()) +
           "; a line of the window holds at most 47";
    return false;
  }
  int16_t welcome = SentenceLines(texts, kSentenceWelcome);
  // WelcomeAndNoticeRows counts both texts together, so the notice's share is what is left after
  // the welcome lines. A welcome of 2 lines and a default notice of 6 make 8, past the 7 rows
  // there are. The default notice repeats the name, which is why the fault then names the product
  // setting.
  int16_t notice = WelcomeAndNoticeRows(&texts) - welcome;
  if (welcome + notice > kWelcomeAndNoticeRows) {
    *why = std::string(texts.noticeLines != 0 ? names.notice : names.product) + ": the welcome sentence (" +
           std::to_string(welcome) + " lines) and the notice (" + std::to_string(notice) +
           " lines) take " + std::to_string(welcome + notice) +
           " lines; the welcome screen holds at most " + std::to_string(kWelcomeAndNoticeRows) +
           " (a shorter name or --notice FILE)";
    return false;
  }
  int16_t directory = SentenceLines(texts, kSentenceDirectory);
  if (directory > kDirectoryRows) {
    *why = std::string(names.product) + ": the directory screen's text takes " + std::to_string(directory) +
           " lines with this name; it holds at most 4";
    return false;
  }
  return true;
}

bool FillProductTexts(const ProductOptions& options, const std::string& stubPath, std::vector<uint8_t>* stub,
                      std::string* error, const ProductTextNames& names) {
  // With nothing to set, the stub is not even searched, so one without a block still builds.
  if (!options.Any()) return true;
  uint32_t size = static_cast<uint32_t>(stub->size());
  int32_t block = FindProductBlock(stub->data(), size, 0);
  // The second search starts one byte past the first find and must come up empty. The test for a
  // negative block stands first, so that the offset is never reckoned from one.
  if (block < 0 || FindProductBlock(stub->data(), size, static_cast<uint32_t>(block) + 1) >= 0) {
    *error = stubPath + (block < 0 ? ": holds no product texts block, so the product texts cannot be set"
                                   : ": holds more than one product texts block");
    return false;
  }
  ProductTexts texts;
  std::memcpy(&texts, &(*stub)[static_cast<size_t>(block)], kProductTextsSize);
  if (options.product && !TextOption(names.product, *options.product, kProductNameSize, false, texts.product, error))
    return false;
  if (options.version &&
      !TextOption(names.version, *options.version, kProductVersionSize, true, texts.version, error))
    return false;
  // A maker that begins with a comma brings its own separator: "ACME Corp" is stored as ", ACME
  // Corp", while ", ACME" stays as typed and may use the whole field.
  if (options.maker && !TextOption(names.maker, *options.maker, kMakerSize, true, texts.maker, error,
                                   options.maker->compare(0, 1, ",") == 0 ? "" : kMakerSeparator))
    return false;
  if (options.noticeFile && !NoticeOption(names.notice, *options.noticeFile, &texts, error)) return false;
  if (options.configProgram && !ConfigProgramOption(names.configProgram, *options.configProgram, &texts, error))
    return false;
  // The screens are checked last, on the finished copy, because they mix the new texts with those
  // kept from the stub, and texts that fit one by one may not fit together.
  if (!CheckProductTexts(texts, error, names)) return false;
  std::memcpy(&(*stub)[static_cast<size_t>(block)], &texts, kProductTextsSize);
  return true;
}

bool CheckConfigProgramFile(const std::vector<uint8_t>& stub, const InputTree& tree, std::string* error) {
  ProductTexts t;
  if (!FirstTexts(stub, &t) || tree.folders.empty()) return true;
  std::string name = ConfigProgramOf(t);
  if (!IsProgramName(name.c_str())) return true;
  for (const TreeFile& f : tree.folders.front().files) {
    if (f.dosName != name) continue;
    std::ifstream in(std::filesystem::u8path(f.hostPath), std::ios::binary);
    // A file of fewer than two bytes leaves gcount below 2, which tells IsStartableProgram how
    // much of head was really read.
    uint8_t head[2] = {0, 0};
    in.read(reinterpret_cast<char*>(head), 2);
    if (IsStartableProgram(name.c_str(), head, static_cast<int16_t>(in.gcount()))) return true;
    *error = f.hostPath + ": is the configuration program " + name +
             ", but no DOS program: an .EXE begins with MZ or ZM, and DOS would run any other file as a .COM "
             "program";
    return false;
  }
  return true;
}

std::string ProductTitle(const ProductTexts& t) {
  std::string version = ToUtf8(t.version, kProductVersionSize);
  return ToUtf8(t.product, kProductNameSize) + (version.empty() ? "" : " ") + version;
}

std::string ProductTitle(const std::vector<uint8_t>& exe) {
  ProductTexts t;
  return FirstTexts(exe, &t) ? ProductTitle(t) : "";
}

std::string ConfigProgramWarning(const InputTree& tree, const std::vector<uint8_t>& stub) {
  ProductTexts t;
  if (!FirstTexts(stub, &t)) return "";
  std::string program = ConfigProgramOf(t);
  if (program.empty()) return "";
  // Only folders with an empty dosPath count, so a CONFIG.EXE in a subfolder does not silence the
  // warning.
  for (const TreeFolder& folder : tree.folders)
    if (folder.dosPath.empty())
      for (const TreeFile& f : folder.files)
        if (f.dosName == program) return "";
  return "the configuration program " + program +
         " is not among the files of the payload's top folder, yet the final screen offers to start it; "
         "--config-program none gives the final screen without that offer";
}

namespace {

// A size in bytes: digits, or digits and K (1,024) or M (1,048,576), of
// 1 to 2 GB less one; -1 when text is none, with the reason in why.
int64_t SizeBytes(const std::string& text, std::string* why) {
  const int64_t kLargest = 2147483647;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  char unit = digits < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[digits]))) : 0;
  // There must be at least one digit and at most one character behind the digits: "1440k" is taken
  // as 1440 * 1024 = 1,474,560 bytes, while "10KB" and "K" are refused.
  if (digits == 0 || text.size() - digits > 1 || (unit != 0 && unit != 'K' && unit != 'M')) {
    *why = "not a size: give bytes, or a number with K or M";
    return -1;
  }
  // More digits than the largest size has are past it whatever they say.
  int64_t n = digits > 10 ? kLargest + 1 : std::stoll(text.substr(0, digits));
  // The limit can wait until after this step: ten digits times 1,048,576 stay near 10^16, well
  // inside int64_t. 2047M gives 2,146,435,072 and passes; 2048M gives 2,147,483,648, one past the
  // largest size.
  n *= unit == 'K' ? 1024 : unit == 'M' ? 1024 * 1024 : 1;
  if (n < 1 || n > kLargest) {
    *why = n < 1 ? "a volume holds at least 1 byte"
                 : text + " is past the largest volume size, 2147483647 bytes (2 GB less one; 2047M in M)";
    return -1;
  }
  return n;
}

}  // namespace

bool CheckBuildValue(BuildRule rule, const std::string& value, std::string* why) {
  int64_t n;
  switch (rule) {
    case BuildRule::kDate: {
      DosStamp stamp;
      return host::ParseDosStamp(value, &stamp, why);
    }
    case BuildRule::kJobs:
      return command_line::ParseNumber(value, 1, 1024, &n, why);
    case BuildRule::kBytes:
      return command_line::ParseNumber(value, 0, 2147483647, &n, why);
    case BuildRule::kVolumeSize:
      return SizeBytes(value, why) > 0;
    case BuildRule::kDiskKb: {
      const std::vector<int>& sizes = FloppyFormats();
      // The range only bounds the number; the list decides, so 1000 is refused although it lies
      // within 0 to 2880. The message below replaces whatever reason ParseNumber gave.
      if (command_line::ParseNumber(value, 0, 2880, &n, why) &&
          std::find(sizes.begin(), sizes.end(), static_cast<int>(n)) != sizes.end())
        return true;
      *why = "'" + value + "' is no floppy size: 360, 720, 1200, 1440 or 2880 (KB)";
      return false;
    }
  }
  return false;
}

// Gives -1 for a value that is no size and drops the reason, so CheckBuildValue has to come first.
int64_t VolumeSizeBytes(const std::string& value) {
  std::string why;
  return SizeBytes(value, &why);
}

void WriteProductTexts(const ProductTexts& t, std::FILE* out) {
  std::fprintf(out, "Product:           %s\n", ProductTitle(t).c_str());
  std::fprintf(out, "Maker notice:      %s\n", ToUtf8(t.maker, kMakerSize).c_str());
  if (t.noticeLines == 0) std::fprintf(out, "Notice:            (the default notice)\n");
  // The count comes from the block and may be larger than the array, hence the second bound. The
  // label is padded to 19 columns, so later lines stand under the first.
  for (int i = 0; i < t.noticeLines && i < kNoticeLines; ++i)
    std::fprintf(out, "%-19s%s\n", i == 0 ? "Notice:" : "", ToUtf8(t.notice[i], kNoticeLineSize).c_str());
  std::string program = ToUtf8(t.configProgram, kConfigProgramSize);
  std::fprintf(out, "Config program:    %s\n", program.empty() ? "none" : program.c_str());
}

}  // namespace vexapack
