// The product file is parsed by toml++, used header-only and without
// exceptions (its faults come back as values); this is the one unit that
// includes it.
#include "tools/vexapack/product_file.h"

// Turns a TOML product file into the caller's BuildOptions. ReadProductFile parses the text and
// hands the document to a Reader, which walks the tables key by key, checks each value's type and
// stores it in the options. A fault does not stop the walk: the Reader keeps the one that stands
// earliest in the file and reports it as a single line with path, line and column. Checks that
// need more than one key run after the walk, and the product texts are tried on the stub last,
// only when nothing else is at fault.
#define TOML_HEADER_ONLY 1
// Both settings must stand before the include. With exceptions off, toml::parse returns a
// parse_result holding a table or an error, which ReadProductFile tests; with them on, it would
// return the table itself and throw on a fault.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/common/whole_file.h"
#include "tools/vexapack/default_dir.h"
#include "tools/vexapack/stub_file.h"

namespace vexapack {
namespace {

namespace fs = std::filesystem;

// The keys of each table, as the user thinks of the settings.
const std::vector<std::string> kProductKeys = {"name",   "version",        "maker",
                                               "notice", "config-program", "default-dir"};
// Kept in step with BuildKey: a key listed here without a branch there is accepted and silently
// ignored, and a branch without an entry here is not reached, since Table refuses the key first.
const std::vector<std::string> kBuildKeys = {"output",      "stub",   "compression", "checksums", "disk",
                                             "volume-size", "reserve", "required-kb", "date",      "jobs"};
// FilesEntry checks against this list before it looks at a value, so a new key needs an entry here
// and a branch there.
const std::vector<std::string> kFilesKeys = {"from", "into", "exclude", "rename"};
const std::vector<std::string> kTables = {"product", "build", "files"};

// The header of the table a key belongs in, or null for no key.
const char* TableOf(const std::string& key) {
  auto in = [&key](const std::vector<std::string>& keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  return in(kProductKeys) ? "[product]" : in(kBuildKeys) ? "[build]" : in(kFilesKeys) ? "[[files]]" : nullptr;
}

// The product texts' settings named by their keys in faults.
ProductTextNames KeyNames() {
  // These must be the keys exactly as written in the file: ProductTexts finds the place of a fault
  // by comparing the fault's first characters with them.
  ProductTextNames names;
  names.product = "name";
  names.version = "version";
  names.maker = "maker";
  names.notice = "notice";
  names.configProgram = "config-program";
  return names;
}

// The fewest insertions, deletions and replacements of one character that turn a into b. Two
// swapped letters cost two: "sutb" is 2 away from "stub".
size_t EditDistance(const std::string& a, const std::string& b) {
  // One row of the usual table is enough: after round i, row[j] is the distance from the first i
  // characters of a to the first j of b. The start row is that of an empty a, where each prefix of
  // b costs its length.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // row[j] still holds the previous round's value here. It must be saved before it is
      // overwritten, as it is the diagonal neighbour of the next column.
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The fault of an unknown key: the nearest key of its table when it is
// near enough to be a slip, else every key of the table.
std::string UnknownKey(const std::string& key, const std::vector<std::string>& known, const std::string& where) {
  // Only a strictly smaller distance replaces the nearest key, so of two equally near keys the one
  // listed first is suggested.
  std::string nearest;
  size_t best = std::string::npos;
  for (const std::string& k : known) {
    size_t d = EditDistance(key, k);
    if (d < best) best = d, nearest = k;
  }
  // A slip may cost 2 edits, or a third of the key's length when that is more. For "compression"
  // the limit is 11 / 3 = 3: "compress" is 3 away and gets the suggestion, "compres" is 4 away and
  // gets the list of keys.
  if (best <= std::max<size_t>(2, nearest.size() / 3))
    return "unknown key " + Quoted(key) + " (did you mean " + Quoted(nearest) + "?)";
  std::string text = "unknown key " + Quoted(key) + where;
  std::string all;
  for (const std::string& k : known) all += (all.empty() ? "" : ", ") + k;
  return text + " (the keys are " + all + ")";
}

// The wording completes WrongType's sentence, as in "checksums: true or false is expected here,
// not a string".
const char* TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number with a fraction";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    case toml::node_type::date: return "a date without a time";
    case toml::node_type::time: return "a time without a date";
    default: return "a date and time";
  }
}

// The state of one reading. An empty fault means that none was found, so each message given to
// Fail must have text. The options are the caller's and are filled in as the walk goes.
struct Reader {
  std::string path, folder;
  BuildOptions* options;
  // The first fault by place in the file, and its place.
  std::string fault;
  toml::source_position at{0, 0};
  // Where each product text was given, for the faults of their check.
  std::vector<std::pair<std::string, toml::source_position>> textPlaces;

  static bool Before(const toml::source_position& a, const toml::source_position& b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  }
  // The place further down the file; a when both are the same.
  static toml::source_position Later(const toml::source_position& a, const toml::source_position& b) {
    return Before(a, b) ? b : a;
  }

  // Keeps a fault only when it stands before the one already held; at the same place the first
  // reported stays. The comparison is needed because toml++ iterates a table in the sorted order
  // of its keys, not in the order of the file: [build] is visited before a [product] written above
  // it.
  void Fail(const toml::source_position& where, const std::string& what) {
    if (!fault.empty() && !Before(where, at)) return;
    fault = what;
    at = where;
  }
  void Fail(const toml::node& node, const std::string& what) { Fail(node.source().begin, what); }

  std::string Line() const {
    return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + fault;
  }

  // A path of the file, taken from the file's folder.
  std::string Resolved(const std::string& written) const {
    // With the folder "game", "../art/a.bin" becomes "art/a.bin", and an absolute path stays as
    // written. "." is answered apart because normalizing "game/." would leave a trailing slash,
    // "game/".
    if (folder.empty() || fs::u8path(written).is_absolute()) return written;
    if (written == ".") return folder;
    return (fs::u8path(folder) / fs::u8path(written)).lexically_normal().generic_u8string();
  }

  // Returns false in every case, so that a check can report the fault and fail in one statement.
  bool WrongType(const toml::node& node, const std::string& key, const char* expected) {
    Fail(node, key + ": " + expected + " is expected here, not " + TypeName(node));
    return false;
  }

  // On a wrong type the fault is recorded and out is left as it was.
  bool Text(const toml::node& node, const std::string& key, std::string* out) {
    if (!node.is_string()) return WrongType(node, key, "a string");
    *out = *node.value<std::string>();
    return true;
  }

  // An integer, or also a string when textToo, as the text of the value.
  bool NumberText(const toml::node& node, const std::string& key, bool textToo, std::string* out) {
    // The parsed value is written out again in plain decimal, so 1_440 in the file reaches the
    // rule check as "1440", and numbers and strings share the same check.
    if (node.is_integer()) {
      *out = std::to_string(*node.value<int64_t>());
      return true;
    }
    if (textToo && node.is_string()) return Text(node, key, out);
    return WrongType(node, key, textToo ? "an integer or a string" : "an integer");
  }

  // The callers convert a value only after this returned true. That order matters: std::stoi and
  // its kin throw on text they cannot convert.
  bool Ruled(const toml::node& node, const std::string& key, BuildRule rule, const std::string& value) {
    std::string why;
    if (CheckBuildValue(rule, value, &why)) return true;
    Fail(node, key + ": " + why);
    return false;
  }

  void ProductKey(const std::string& key, const toml::node& node) {
    std::string text;
    // The default directory is checked at once and keeps no place in textPlaces; the other product
    // texts are only stored here and wait for ProductTexts, which needs the stub.
    if (key == "default-dir") {
      std::string accepted, why;
      if (Text(node, key, &text) && !CheckDefaultDir(text, &accepted, &why))
        Fail(node, "default-dir " + Quoted(text) + ": " + why);
      options->defaultDir = text;
      return;
    }
    if (!Text(node, key, &text)) return;
    textPlaces.emplace_back(key, node.source().begin);
    ProductOptions& t = options->texts;
    if (key == "name") t.product = text;
    if (key == "version") t.version = text;
    if (key == "maker") t.maker = text;
    if (key == "notice") t.noticeFile = Resolved(text);
    if (key == "config-program") t.configProgram = text;
  }

  void BuildKey(const std::string& key, const toml::node& node) {
    std::string text;
    if (key == "output" || key == "stub") {
      if (Text(node, key, &text)) (key == "output" ? options->output : options->stub) = Resolved(text);
    } else if (key == "compression") {
      if (!Text(node, key, &text)) return;
      if (text != "best" && text != "fast" && text != "store" && text != "compress")
        return Fail(node, "compression " + Quoted(text) + ": it is \"best\", \"fast\", \"store\" or \"compress\"");
      // Two settings come from one word: "best" and "fast" both pack as kSmaller and differ only
      // in effort, while "store" and "compress" choose a packing of their own and leave the effort
      // at kTight.
      options->packing = text == "store" ? Packing::kStore : text == "compress" ? Packing::kCompress
                                                                                : Packing::kSmaller;
      options->effort = text == "fast" ? pack::LzwEffort::kFast : pack::LzwEffort::kTight;
    } else if (key == "checksums") {
      if (!node.is_boolean()) return (void)WrongType(node, key, "true or false");
      options->checksums = *node.value<bool>();
    } else if (key == "disk") {
      if (NumberText(node, key, false, &text) && Ruled(node, key, BuildRule::kDiskKb, text))
        options->diskKb = std::stoi(text);
    } else if (key == "volume-size") {
      if (NumberText(node, key, true, &text) && Ruled(node, key, BuildRule::kVolumeSize, text))
        options->volumeSize = VolumeSizeBytes(text);
    } else if (key == "reserve" || key == "required-kb") {
      if (NumberText(node, key, false, &text) && Ruled(node, key, BuildRule::kBytes, text))
        (key == "reserve" ? options->reserve : options->requiredKb) = std::stoll(text);
    } else if (key == "jobs") {
      if (NumberText(node, key, false, &text) && Ruled(node, key, BuildRule::kJobs, text))
        options->jobs = static_cast<unsigned>(std::stoul(text));
    } else if (key == "date") {
      DateKey(node);
    }
  }

  // A date is a string, or TOML's own local date and time.
  void DateKey(const toml::node& node) {
    std::string text;
    // A TOML date and time is brought into the form of the string, 1994-08-23T10:51:14, so that
    // both pass the same rule; fractions of a second are dropped. A date without a time is neither
    // of the two and ends as a wrong type.
    if (const toml::date_time* dt = node.as_date_time() ? &node.as_date_time()->get() : nullptr) {
      if (dt->offset) return Fail(node, "date: a local date and time is expected, without a time zone");
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u", dt->date.year, dt->date.month,
                    dt->date.day, dt->time.hour, dt->time.minute, dt->time.second);
      text = buffer;
    } else if (!node.is_string()) {
      return (void)WrongType(node, "date", "a local date and time (1994-08-23T10:51:14) or a string");
    } else {
      text = *node.value<std::string>();
    }
    if (Ruled(node, "date", BuildRule::kDate, text)) options->date = text;
  }

  void FilesEntry(const toml::table& entry) {
    TreeInput input;
    // Looked up apart from the loop, so that "from is missing" is reported only when the key is
    // absent, not when its value is wrong.
    const toml::node* from = entry.get("from");
    for (auto&& [key, node] : entry) {
      std::string name(key.str()), text;
      if (std::find(kFilesKeys.begin(), kFilesKeys.end(), name) == kFilesKeys.end()) {
        Fail(key.source().begin, UnknownKey(name, kFilesKeys, " in [[files]]"));
      } else if (name == "from" && Text(node, name, &text)) {
        input.path = Resolved(text);
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // present. The empty text is tested first because Resolved can turn it into the product
        // file's folder, which exists.
        std::error_code ec;
        if (text.empty())
          Fail(node, "from: an empty path; \".\" is the product file's folder");
        else if (!fs::exists(fs::symlink_status(fs::u8path(input.path), ec)))
          Fail(node, "from " + Quoted(text) + ": there is no such file or folder" +
                         (input.path != text ? " (" + input.path + ")" : ""));
      } else if (name == "into" && Text(node, name, &text)) {
        std::string why;
        if (!ParseIntoFolder(text, &input.into, &why)) Fail(node, "into " + Quoted(text) + ": " + why);
      } else if (name == "exclude") {
        Excludes(node, &input.excludes);
      } else if (name == "rename") {
        if (node.is_boolean()) input.rename = *node.value<bool>();
        else WrongType(node, name, "true or false");
      }
    }
    if (!from) Fail(entry.source().begin, "[[files]]: from is missing: the file or folder this entry packs");
    // The entry is added even when it has a fault; the recorded fault already makes
    // ReadProductFile return false. Inputs keep the order of the [[files]] tables.
    options->inputs.push_back(input);
  }

  // One glob, or an array of them.
  void Excludes(const toml::node& node, std::vector<std::string>* globs) {
    // Globs are appended in the order written. An array is left at its first element that is not a
    // string, with the ones before it already added.
    if (node.is_string()) return globs->push_back(*node.value<std::string>());
    if (!node.is_array()) return (void)WrongType(node, "exclude", "a glob or an array of globs");
    for (const toml::node& glob : *node.as_array()) {
      if (!glob.is_string()) return (void)WrongType(glob, "exclude", "a glob (a string)");
      globs->push_back(*glob.value<std::string>());
    }
  }

  // The list passed as keys also says which table this is, and it is compared by address: pass
  // kProductKeys or kBuildKeys itself, since a copy with the same content would be taken for the
  // build table.
  void Table(const std::string& name, const toml::node& node, const std::vector<std::string>& keys) {
    if (!node.is_table()) return (void)WrongType(node, name, ("a table, [" + name + "],").c_str());
    for (auto&& [key, value] : *node.as_table()) {
      std::string k(key.str());
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
        // A key of the other table is a slip of place, not of spelling.
        const std::vector<std::string>& other = &keys == &kProductKeys ? kBuildKeys : kProductKeys;
        if (std::find(other.begin(), other.end(), k) != other.end())
          Fail(key.source().begin, "unknown key " + Quoted(k) + " in [" + name + "] (it belongs in [" +
                                       (&other == &kBuildKeys ? "build" : "product") + "])");
        else
          Fail(key.source().begin, UnknownKey(k, keys, " in [" + name + "]"));
        continue;
      }
      if (&keys == &kProductKeys) ProductKey(k, value);
      else BuildKey(k, value);
    }
  }

  void Document(const toml::table& doc) {
    for (auto&& [key, node] : doc) {
      std::string name(key.str());
      if (name == "product") {
        Table(name, node, kProductKeys);
      } else if (name == "build") {
        Table(name, node, kBuildKeys);
      } else if (name == "files") {
        // Past this check each element is known to be a table, which the dereference of as_table()
        // below relies on.
        if (!node.is_array_of_tables()) {
          WrongType(node, name, "one table per input, [[files]],");
          continue;
        }
        for (const toml::node& entry : *node.as_array()) FilesEntry(*entry.as_table());
      } else if (const char* table = TableOf(name)) {
        // A key above the first table header is a slip of place.
        Fail(key.source().begin, "unknown key " + Quoted(name) + " above the tables (it belongs in " + table + ")");
      } else {
        Fail(key.source().begin, UnknownKey(name, kTables, ""));
      }
    }
    const toml::node* build = doc.get("build");
    // Runs after the loop because it compares keys with each other. A build that is not a table
    // was already reported by Table.
    if (build && build->is_table()) VolumeKeys(*build->as_table());
  }

  // disk and volume-size are two kinds of volume set; reserve is disk's.
  void VolumeKeys(const toml::table& build) {
    const toml::node* disk = build.get("disk");
    const toml::node* volumeSize = build.get("volume-size");
    const toml::node* reserve = build.get("reserve");
    if (disk && volumeSize)
      Fail(Later(disk->source().begin, volumeSize->source().begin),
           "disk and volume-size: a volume set is cut for floppies or by a size, not both");
    if (reserve && !disk) Fail(*reserve, "reserve: it keeps bytes free on disk 1, and needs disk");
  }

  // The product texts, on the stub they go into, by the same check as the
  // options; their fault begins with the key's name.
  void ProductTexts() {
    if (!options->texts.Any()) return;
    std::string stubPath, why;
    // A local copy, filled only to see whether the texts fit and then dropped.
    pack::Bytes stub;
    // A stub that cannot be read is the build's fault to name.
    if (!LoadStub(options->stub, &stubPath, &stub, &why)) return;
    if (FillProductTexts(options->texts, stubPath, &stub, &why, KeyNames())) return;
    // The fault is placed at the text whose key it begins with, the longest such key if several
    // match; a fault that begins with none of them is placed at the first text recorded.
    toml::source_position where = textPlaces.front().second;
    size_t longest = 0;
    for (const auto& [key, place] : textPlaces)
      if (why.compare(0, key.size(), key) == 0 && key.size() > longest) longest = key.size(), where = place;
    Fail(where, why);
  }
};

}  // namespace

// The folder that Resolved puts before relative paths, or "" for the current directory:
// "game/p.toml" gives "game", while "p.toml" and "./p.toml" give "".
std::string ProductFileFolder(const std::string& path) {
  // An absolute folder is taken relative to the current directory when it
  // can be, so that the paths the file writes absolute are the only
  // absolute ones (and faults name paths as short as they can).
  fs::path folder = fs::u8path(path).parent_path();
  std::error_code ec;
  if (folder.is_absolute()) {
    // With the current directory /work, /work/game becomes "game" and /work itself becomes ".",
    // which ends as "". When there is no relative form, such as between two Windows drives, the
    // folder stays absolute.
    fs::path relative = folder.lexically_relative(fs::current_path(ec));
    if (!ec && !relative.empty()) folder = relative;
  }
  std::string text = folder.lexically_normal().generic_u8string();
  return text == "." || text == "./" ? "" : text;
}

// False with one line in error. The options may then be partly filled, so a caller should not
// build from them.
bool ReadProductFile(const std::string& path, BuildOptions* options, std::string* error) {
  std::string text;
  if (!whole_file::ReadText(path, &text, error, whole_file::Limits{kProductFileMaxBytes, "a product file"}))
    return false;
  toml::parse_result parsed = toml::parse(text, std::string_view(path));
  // The braces fill Reader's members in the order of their declaration, so a member added or moved
  // there must be followed here.
  Reader reader{path, ProductFileFolder(path), options, "", {0, 0}, {}};
  if (!parsed) {
    reader.Fail(parsed.error().source().begin, std::string(parsed.error().description()));
    *error = reader.Line();
    return false;
  }
  // Inputs already in the options are replaced by the file's own, not added to. Other settings
  // keep the caller's values unless the file gives their key.
  options->inputs.clear();
  options->productFile = path;
  reader.Document(parsed.table());
  // Asked only without a fault, so that a mistake found in the file is named first. This message
  // has no line and column, because an absent table has no place.
  if (reader.fault.empty() && options->inputs.empty()) {
    *error = path + ": names no files: give each file or folder of the product a [[files]] table with from";
    return false;
  }
  // By now the whole file was read, so the stub setting is final wherever it was written.
  if (reader.fault.empty()) reader.ProductTexts();
  if (reader.fault.empty()) return true;
  *error = reader.Line();
  return false;
}

}  // namespace vexapack
