#include "tools/vexapack/web_page.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "tools/common/data_files.h"
#include "host_common/os/os.h"
#include "tools/common/child_process.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/common/grouped_number.h"
#include "tools/vexapack/installer_file.h"
#include "tools/vexapack/product_options.h"
#include "format/volume_format.h"
#include "tools/vexapack/payload_walk.h"
#include "web_assets.h"
#include "tools/common/whole_file.h"

namespace vexapack {

using grouped_number::Grouped;

namespace {

namespace fs = std::filesystem;

// What the page carries of the npm package emulators, and the page's own
// mark (a folder holding it is an earlier page, replaced without asking).
const char* const kEmulatorFiles[] = {"emulators.js", "wdosbox.js", "wdosbox.wasm"};
const char kPageScriptName[] = "vexa-page.js";

// The file's text; empty when it cannot be read.
std::string ReadText(const std::string& path) {
  std::string text, error;
  return whole_file::ReadText(path, &text, &error) ? text : "";
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::string HtmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A file name as a relative URL: everything but the unreserved characters
// percent-encoded (DOS names may hold # % & and the like).
std::string UrlEscaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The path as a shell word for the command the user is told to type.
std::string ShellWord(const std::string& s) {
  if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@") ==
                        std::string::npos)
    return s;
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    std::string mark = "{{" + key + "}}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

// "version" of the package.json beside the emulator's files.
std::string PackageVersion(const std::string& packageJson) {
  std::string text = ReadText(packageJson);
  size_t key = text.find("\"version\"");
  size_t open = key == std::string::npos ? key : text.find('"', text.find(':', key));
  size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// The emulator's files, a data file folder of the tools (emulators/ in
// the build's dos/, or in the installed data folder).
bool FindEmulator(std::string* dir, std::string* version, std::string* error) {
  std::string wasm = data_files::Find("emulators/wdosbox.wasm");
  *dir = wasm.substr(0, wasm.find_last_of(os::Separators()));
  for (const char* name : {"emulators.js", "wdosbox.js", "wdosbox.wasm", "LICENSE", "package.json"})
    if (wasm.empty() || !fs::is_regular_file(*dir + "/" + name)) {
      *error = "vexapack web: DOSBox for the page is not built: neither " + data_files::Places() +
               " holds emulators/" + name + " (npm ci, then build again)";
      return false;
    }
  *version = PackageVersion(*dir + "/package.json");
  if (version->empty()) {
    *error = *dir + "/package.json: names no version";
    return false;
  }
  return true;
}

bool CheckOutput(const std::string& output, std::string* error) {
  std::error_code ec;
  if (!fs::exists(output, ec)) return true;
  // The page takes the folder's place, which cannot be done to the folder
  // a shell stands in: its old files would go and the new page would not
  // come (nor could the folder be served from there).
  std::error_code hereEc;
  fs::path folder = fs::weakly_canonical(output, ec), here = fs::current_path(hereEc);
  auto inside = std::mismatch(folder.begin(), folder.end(), here.begin(), here.end());
  if (!ec && !hereEc && inside.first == folder.end()) {
    *error = output + ": is the current folder or holds it; name the page's folder from outside it";
    return false;
  }
  if (!fs::is_directory(output, ec)) {
    *error = output + ": is not a folder";
    return false;
  }
  if (!fs::is_empty(output, ec) && !fs::exists(output + "/" + kPageScriptName, ec)) {
    *error = output + ": holds other files; name a new or empty folder, or an earlier page";
    return false;
  }
  return true;
}

// A file the page carries beside the installer: a further volume of its
// set, by its host path and its DOS name.
struct Volume {
  std::string path, dosName;
};

// The further volumes of the installer's set, found beside it; none for a
// single installer. False with the first missing, wrong or damaged volume
// named in error.
bool FindVolumes(const std::string& installer, const std::vector<uint8_t>& bytes, std::vector<Volume>* volumes,
                 std::string* error) {
  Walked set = WalkInstaller(bytes, ReadFurtherVolumes(installer, bytes, ""));
  if (!set.isSet) return true;
  if (!set.volumeFaults.empty()) {
    *error = set.volumeFaults.front();
    return false;
  }
  for (size_t i = 1; i < set.volumes.size(); ++i) {
    char name[16];
    VolumeFileName(set.setBaseName.c_str(), set.volumes[i].number, name);
    volumes->push_back(Volume{set.volumes[i].file, name});
  }
  return true;
}

// Whether the file at path is a whole PNG picture: the signature, an IHDR
// chunk with a width and a height first, the IEND chunk last. vexarun's
// exit code alone does not say the picture it made is there whole.
bool WholePicture(const std::string& path) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::vector<uint8_t> png;
  std::string why;
  if (!whole_file::Read(path, &png, &why) || png.size() < 33 + sizeof kEnd) return false;
  auto word = [&](size_t at) { return uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  return std::equal(kSignature, kSignature + 8, png.begin()) && word(8) == 13 &&
         std::equal(png.begin() + 12, png.begin() + 16, "IHDR") && word(16) != 0 && word(20) != 0 &&
         std::equal(kEnd, kEnd + sizeof kEnd, png.end() - sizeof kEnd);
}

// The installer's welcome screen as vexarun --png draws it: the first
// capture of a run that types Esc at the first prompt, on scratch drives,
// written to picture; a fault names it as shown (its place in the page).
bool WelcomePicture(const std::string& installer, const std::string& dosName, const std::vector<Volume>& volumes,
                    const std::string& picture, const std::string& shown, std::string* error) {
  std::string vexarun = data_files::OwnFolder() + "/vexarun" + os::ExecutableSuffix();
  std::string scratch = os::TempFolder() + "/vexapack-web-XXXXXX";
  if (!os::MakeTempFolder(&scratch)) {
    *error = shown + ": no scratch folder in " + os::TempFolder() + " for the welcome screen";
    return false;
  }
  std::error_code ec;
  fs::create_directories(scratch + "/a", ec);
  fs::create_directories(scratch + "/c", ec);
  fs::copy_file(installer, scratch + "/a/" + dosName, ec);
  for (const Volume& v : volumes)
    if (!ec) fs::copy_file(v.path, scratch + "/a/" + v.dosName, ec);
  bool ok = !ec && WriteText(scratch + "/keys.txt", "ESC\n");
  child_process::Result r;
  if (ok)
    r = child_process::Run({vexarun, "--keys", scratch + "/keys.txt", "--screens", scratch + "/screens", "--png", "--drive",
                  "A=" + scratch + "/a", "--drive", "C=" + scratch + "/c", "--start", "C:\\",
                  scratch + "/a/" + dosName});
  ok = ok && r.started && r.code == 0 && WholePicture(scratch + "/screens/0001.png");
  if (ok) fs::copy_file(scratch + "/screens/0001.png", picture, ec);
  fs::remove_all(scratch, ec);
  if (ok && !ec) return true;
  std::string said = r.err.substr(0, r.err.find('\n'));
  *error = shown + ": the welcome screen could not be drawn by " + vexarun +
           (said.empty() ? std::string() : " (" + said + ")");
  return false;
}

bool WriteFolder(const WebOptions& options, const std::string& dosName, const std::string& title,
                 const std::vector<Volume>& volumes,
                 const std::string& emulator, const std::string& version, const std::string& dir,
                 std::string* error) {
  std::error_code ec;
  uintmax_t size = fs::file_size(options.installer, ec);
  // A set's volumes are named BASE.NNN: plain 8.3 names, nothing to escape.
  std::string names, links;
  for (const Volume& v : volumes) {
    names += (names.empty() ? "" : " ") + v.dosName;
    links += std::string(links.empty() ? ", with the further volumes of its set: " : ", ") + "<a href=\"" +
             v.dosName + "\" download>" + v.dosName + "</a> (" + Grouped(fs::file_size(v.path, ec)) + " bytes)";
  }
  std::string page = Filled(web_assets::kIndexHtml, {{"TITLE", HtmlEscaped(title)},
                                                     {"INSTALLER", HtmlEscaped(dosName)},
                                                     {"INSTALLER_URL", HtmlEscaped(UrlEscaped(dosName))},
                                                     {"SIZE", Grouped(size)},
                                                     {"VOLUMES", names},
                                                     {"VOLUME_LINKS", links},
                                                     {"EMULATORS_VERSION", HtmlEscaped(version)}});
  std::string notice =
      "The folder emulators/ holds emulators.js, wdosbox.js and wdosbox.wasm, DOSBox compiled to\n"
      "WebAssembly, unchanged from the npm package emulators " + version + ", which is licensed under\n"
      "the GNU General Public License, version 2 (GPL-2.0): its text is emulators-LICENSE.txt beside\n"
      "this file. Its source is published with the package (npm view emulators@" + version + " repository).\n\n"
      "The installer " + dosName + ", index.html, vexa-page.js and screen.png are not covered by it.\n";
  fs::create_directories(dir + "/emulators", ec);
  fs::create_directories(dir + "/licenses", ec);
  bool ok = !ec && WriteText(dir + "/index.html", page) && WriteText(dir + "/" + kPageScriptName,
                                                                        web_assets::kPageScript) &&
            WriteText(dir + "/licenses/README.txt", notice);
  for (const char* name : kEmulatorFiles)
    if (ok) ok = fs::copy_file(emulator + "/" + name, dir + "/emulators/" + name, ec) && !ec;
  if (ok) ok = fs::copy_file(emulator + "/LICENSE", dir + "/licenses/emulators-LICENSE.txt", ec) && !ec;
  if (ok) ok = fs::copy_file(options.installer, dir + "/" + dosName, ec) && !ec;
  for (const Volume& v : volumes)
    if (ok) ok = fs::copy_file(v.path, dir + "/" + v.dosName, ec) && !ec;
  if (!ok) {
    *error = options.output + ": cannot be written" + (ec ? ": " + ec.message() : std::string());
    return false;
  }
  return WelcomePicture(options.installer, dosName, volumes, dir + "/screen.png", (fs::path(options.output) / "screen.png").string(),
                        error);
}

uintmax_t FolderBytes(const std::string& dir, int* files) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) {
      total += entry.file_size();
      ++*files;
    }
  return total;
}

}  // namespace

bool MakeWebPage(const WebOptions& options, std::FILE* out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadFinishedInstaller(options.installer, &bytes, error)) return false;
  std::string dosName, why;
  if (!DosFileName(fs::path(options.installer).filename().string(), &dosName, &why)) {
    *error = options.installer + ": " + why;
    return false;
  }
  std::vector<Volume> volumes;
  if (!FindVolumes(options.installer, bytes, &volumes, error)) return false;
  for (const Volume& v : volumes)
    if (v.dosName == dosName) {
      *error = options.installer + ": has the name of its set's volume " + v.path;
      return false;
    }
  std::string emulator, version;
  if (!FindEmulator(&emulator, &version, error) || !CheckOutput(options.output, error)) return false;
  std::string output = fs::path(options.output).lexically_normal().string();
  while (output.size() > 1 && std::strchr(os::Separators(), output.back())) output.pop_back();
  std::string temp = output + ".partXXXXXX";
  if (!os::MakeTempFolder(&temp)) {
    *error = options.output + ": cannot be written";
    return false;
  }
  std::error_code ec;
  fs::permissions(temp, fs::perms(0755), ec);
  // The page names the product as its screens do; an installer without
  // product texts by its file.
  std::string product = ProductTitle(bytes);
  std::string title = "Try " + (product.empty() ? dosName : product) + " in your browser";
  bool ok = WriteFolder(options, dosName, title, volumes, emulator, version, temp, error);
  if (ok) {
    fs::remove_all(output, ec);
    fs::rename(temp, output, ec);
    if (ec) *error = options.output + ": cannot be written: " + ec.message();
    ok = !ec;
  }
  if (!ok) {
    fs::remove_all(temp, ec);
    return false;
  }
  int files = 0;
  uintmax_t total = FolderBytes(output, &files);
  std::fprintf(out,
               "%s: the page for %s with DOSBox (emulators %s), %d files, %s bytes.\n"
               "Browsers load WebAssembly only from a web server, not from file://. Serve the folder with\n"
               "    python3 -m http.server --bind 127.0.0.1 -d %s\n"
               "and open http://127.0.0.1:8000/ in the browser.\n",
               options.output.c_str(), dosName.c_str(), version.c_str(), files, Grouped(total).c_str(),
               ShellWord(options.output).c_str());
  return true;
}

}  // namespace vexapack
