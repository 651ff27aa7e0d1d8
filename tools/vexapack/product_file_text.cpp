/*
 * Writes build options out as TOML: a header comment, a [product] table, a [build] table and one
 * [[files]] table for each input. The text grows in one Settings value that the helpers share, and
 * the strings that come from the options pass through its quoting, which also notes the first one
 * that is not UTF-8. Such a value does not stop the writing; the fault is looked at once, at the
 * end, and decides the result.
 */
#include "tools/vexapack/product_file_text.h"

#include <filesystem>
#include <optional>

#include "tools/common/shown_text.h"

namespace vexapack {
namespace {

namespace fs = std::filesystem;

// The settings' text as it is written, and the first value that TOML,
// which is UTF-8 throughout, cannot hold.
struct Settings {
  std::string text, fault;

  // value as a TOML string, or the fault of key when it is not UTF-8.
  std::string Quoted(const std::string& key, const std::string& value) {
    std::string quoted = TomlString(value);
    // Control codes are escaped, so only bytes that are not UTF-8 remain.
    if (fault.empty() && !shown_text::ShowsAsItIs(quoted))
      fault = key + " " + shown_text::Shown(value) + ": not UTF-8 text, which a product file cannot hold";
    return quoted;
  }
  void Key(const std::string& key, const std::string& value) { text += key + " = " + Quoted(key, value) + "\n"; }
};

// path as the product file in folder names it; a path of the command line
// is taken from the current directory.
std::string FromFolder(const std::string& path, const std::string& folder) {
  // An absolute path stays absolute even when it lies inside folder; only its separators become
  // forward slashes.
  if (fs::u8path(path).is_absolute()) return fs::u8path(path).generic_u8string();
  std::error_code ec;
  // Both paths are made absolute and normalised first, because lexically_relative compares names
  // only and looks at no file. With /work as the current directory, folder "proj" and path
  // "data/a.txt" become /work/proj and /work/data/a.txt, which gives "../data/a.txt".
  fs::path base = fs::absolute(fs::u8path(folder.empty() ? "." : folder), ec).lexically_normal();
  fs::path full = fs::absolute(fs::u8path(path), ec).lexically_normal();
  fs::path relative = full.lexically_relative(base);
  // An empty result means that no relative path exists, as between two Windows drives. The
  // absolute path is written then, and PathKey puts its remark above it.
  return relative.empty() ? full.generic_u8string() : relative.generic_u8string();
}

void PathKey(const char* key, const std::string& path, const std::string& folder, Settings* out) {
  std::string shown = FromFolder(path, folder);
  // The second test wants ".." alone or a leading "../", so a folder whose name merely begins with
  // two dots, such as "..data", gets no remark.
  if (fs::u8path(shown).is_absolute())
    out->text += "# an absolute path: the file builds the same only on this machine\n";
  else if (shown == ".." || shown.compare(0, 3, "../") == 0)
    out->text += "# a path that leaves the product file's folder\n";
  out->Key(key, shown);
}

void TextKey(const char* key, const std::optional<std::string>& value, Settings* out) {
  // An unset text is written as a comment and not as "", because an empty string is a setting of
  // its own: an empty version clears the stub's, a missing key keeps it.
  if (value) out->Key(key, *value);
  else out->text += std::string("# ") + key + ": the stub's own\n";
}

const char* Compression(const BuildOptions& o) {
  if (o.packing == Packing::kStore) return "store";
  if (o.packing == Packing::kCompress) return "compress";
  return o.effort == pack::LzwEffort::kFast ? "fast" : "best";
}

}  // namespace

std::string TomlString(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // code below 32.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 32 || u == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      s += escaped;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

bool WriteSettings(const BuildOptions& o, const std::string& folder, std::string* text, std::string* error) {
  Settings out;
  if (o.productFile.empty()) out.text += "# The settings of vexapack build's command line.\n";
  else
    out.text += "# The settings of vexapack build: \"" + shown_text::Shown(o.productFile) + "\" with the command "
                "line's.\n";
  out.text += "[product]\n";
  TextKey("name", o.texts.product, &out);
  TextKey("version", o.texts.version, &out);
  TextKey("maker", o.texts.maker, &out);
  if (o.texts.noticeFile) PathKey("notice", *o.texts.noticeFile, folder, &out);
  else out.text += "# notice: the stub's own\n";
  TextKey("config-program", o.texts.configProgram, &out);
  out.Key("default-dir", o.defaultDir);
  out.text += "\n[build]\n";
  if (!o.output.empty()) PathKey("output", o.output, folder, &out);
  if (!o.stub.empty()) PathKey("stub", o.stub, folder, &out);
  out.text += std::string("compression = \"") + Compression(o) + "\"\n";
  out.text += std::string("checksums = ") + (o.checksums ? "true" : "false") + "\n";
  if (o.diskKb != 0)
    out.text += "disk = " + std::to_string(o.diskKb) + "\nreserve = " + std::to_string(o.reserve) + "\n";
  if (o.volumeSize != 0) out.text += "volume-size = " + std::to_string(o.volumeSize) + "\n";
  // Zero is a value here and is written; only a negative number means unset, unlike the settings
  // around it.
  if (o.requiredKb >= 0) out.text += "required-kb = " + std::to_string(o.requiredKb) + "\n";
  if (!o.date.empty()) out.Key("date", o.date);
  if (o.jobs != 0) out.text += "jobs = " + std::to_string(o.jobs) + "\n";
  for (const TreeInput& in : o.inputs) {
    out.text += "\n[[files]]\n";
    PathKey("from", in.path, folder, &out);
    if (!in.into.empty()) {
      std::string into;
      for (const std::string& name : in.into) into += (into.empty() ? "" : "/") + name;
      out.Key("into", into);
    }
    std::vector<std::string> globs = o.excludes;
    globs.insert(globs.end(), in.excludes.begin(), in.excludes.end());
    if (!globs.empty()) {
      out.text += "exclude = [";
      for (size_t i = 0; i < globs.size(); ++i) out.text += (i ? ", " : "") + out.Quoted("exclude", globs[i]);
      out.text += "]\n";
    }
    if (in.rename || o.rename) out.text += "rename = true\n";
  }
  *text = out.text;
  *error = out.fault;
  // text has been set by now even when a value is at fault, so a caller has to go by the result.
  return out.fault.empty();
}

}  // namespace vexapack
