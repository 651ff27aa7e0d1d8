#include "tools/vexapack/product_file_text.h"

#include <filesystem>
#include <optional>

namespace vexapack {
namespace {

namespace fs = std::filesystem;

// path as the product file in folder names it; a path of the command line
// is taken from the current directory.
std::string FromFolder(const std::string& path, const std::string& folder) {
  if (fs::path(path).is_absolute()) return fs::path(path).generic_string();
  std::error_code ec;
  fs::path base = fs::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
  fs::path full = fs::absolute(path, ec).lexically_normal();
  fs::path relative = full.lexically_relative(base);
  return relative.empty() ? full.generic_string() : relative.generic_string();
}

void PathKey(const char* key, const std::string& path, const std::string& folder, std::FILE* out) {
  std::string shown = FromFolder(path, folder);
  if (fs::path(shown).is_absolute())
    std::fprintf(out, "# an absolute path: the file builds the same only on this machine\n");
  else if (shown == ".." || shown.compare(0, 3, "../") == 0)
    std::fprintf(out, "# a path that leaves the product file's folder\n");
  std::fprintf(out, "%s = %s\n", key, TomlString(shown).c_str());
}

void TextKey(const char* key, const std::optional<std::string>& value, std::FILE* out) {
  if (value) std::fprintf(out, "%s = %s\n", key, TomlString(*value).c_str());
  else std::fprintf(out, "# %s: the stub's own\n", key);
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

void WriteSettings(const BuildOptions& o, const std::string& folder, std::FILE* out) {
  if (o.productFile.empty()) std::fprintf(out, "# The settings of vexapack build's command line.\n");
  else std::fprintf(out, "# The settings of vexapack build: %s with the command line's.\n",
                    TomlString(o.productFile).c_str());
  std::fprintf(out, "[product]\n");
  TextKey("name", o.texts.product, out);
  TextKey("version", o.texts.version, out);
  TextKey("maker", o.texts.maker, out);
  if (o.texts.noticeFile) PathKey("notice", *o.texts.noticeFile, folder, out);
  else std::fprintf(out, "# notice: the stub's own\n");
  TextKey("config-program", o.texts.configProgram, out);
  std::fprintf(out, "default-dir = %s\n", TomlString(o.defaultDir).c_str());
  std::fprintf(out, "\n[build]\n");
  if (!o.output.empty()) PathKey("output", o.output, folder, out);
  if (!o.stub.empty()) PathKey("stub", o.stub, folder, out);
  std::fprintf(out, "compression = \"%s\"\n", Compression(o));
  std::fprintf(out, "checksums = %s\n", o.checksums ? "true" : "false");
  if (o.diskKb != 0) std::fprintf(out, "disk = %d\nreserve = %lld\n", o.diskKb, static_cast<long long>(o.reserve));
  if (o.volumeSize != 0) std::fprintf(out, "volume-size = %lld\n", static_cast<long long>(o.volumeSize));
  if (o.requiredKb >= 0) std::fprintf(out, "required-kb = %lld\n", static_cast<long long>(o.requiredKb));
  if (!o.date.empty()) std::fprintf(out, "date = %s\n", TomlString(o.date).c_str());
  if (o.jobs != 0) std::fprintf(out, "jobs = %u\n", o.jobs);
  for (const TreeInput& in : o.inputs) {
    std::fprintf(out, "\n[[files]]\n");
    PathKey("from", in.path, folder, out);
    if (!in.into.empty()) {
      std::string into;
      for (const std::string& name : in.into) into += (into.empty() ? "" : "/") + name;
      std::fprintf(out, "into = %s\n", TomlString(into).c_str());
    }
    std::vector<std::string> globs = o.excludes;
    globs.insert(globs.end(), in.excludes.begin(), in.excludes.end());
    if (!globs.empty()) {
      std::fprintf(out, "exclude = [");
      for (size_t i = 0; i < globs.size(); ++i) std::fprintf(out, "%s%s", i ? ", " : "", TomlString(globs[i]).c_str());
      std::fprintf(out, "]\n");
    }
    if (in.rename || o.rename) std::fprintf(out, "rename = true\n");
  }
}

}  // namespace vexapack
