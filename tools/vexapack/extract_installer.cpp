#include "tools/vexapack/extract_installer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "host_common/local_time.h"
#include "host_common/os/os.h"
#include "tools/common/progress_line.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/walk_faults.h"
#include "tools/vexapack/temp_file.h"

namespace vexapack {
namespace {

// The host path below dir of a DOS path below the destination; the walk
// let only paths of 8.3 names through.
std::string HostPathIn(const std::string& dir, const std::string& dosPath) {
  std::string path = dosPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  return dir + "/" + path;
}

// Writes the chosen files as a second walk hands over their bytes: each
// under a temporary name in its folder, dated and renamed to its name once
// it was read whole and matches what the first walk read. The first
// failure ends the writing.
class ChosenWriter : public FileSink {
 public:
  ChosenWriter(const std::string& dir, const Walked& checked, const std::vector<const WalkedFile*>& chosen,
               std::FILE* out, progress::ProgressLine* line)
      : dir_(dir), checked_(checked), chosen_(checked.files.size()), out_(out), line_(line) {
    for (const WalkedFile* f : chosen) chosen_[static_cast<size_t>(f - checked.files.data())] = true;
  }
  void Begin(size_t index, const WalkedFile& f) override {
    writing_ = error_.empty() && index < chosen_.size() && chosen_[index];
    if (writing_) file_.reset(new AtomicFile), file_->Open(HostPathIn(dir_, DosPathOf(f)));
  }
  void Data(const uint8_t* data, size_t size) override {
    if (writing_) file_->Write(data, size);
  }
  void End(size_t index, const WalkedFile& f) override {
    if (!writing_) return;
    writing_ = false;
    std::unique_ptr<AtomicFile> file = std::move(file_);
    const WalkedFile& first = checked_.files[index];
    if (f.crc != first.crc || f.size != first.size || DosPathOf(f) != DosPathOf(first)) {
      error_ = HostPathIn(dir_, DosPathOf(f)) + ": not written: the installer changed while it was read";
      return;
    }
    std::time_t mtime = host::FromDosStamp(DosStamp{f.time, f.date});
    if (!file->Commit(&error_, &mtime)) return;
    ++written_;
    line_->Advance(1, f.size);
    std::fprintf(out_, "%s\n", shown_text::Shown(DosPathOf(f)).c_str());
  }
  // The first failure, or "".
  const std::string& Error() const { return error_; }
  size_t Written() const { return written_; }

 private:
  std::string dir_;
  const Walked& checked_;
  std::vector<bool> chosen_;
  std::FILE* out_;
  progress::ProgressLine* line_;
  std::unique_ptr<AtomicFile> file_;
  bool writing_ = false;
  std::string error_;
  size_t written_ = 0;
};

// The files to write: with checksums those that match their CRC-32, each
// other one named on err; without, every file read whole.
std::vector<const WalkedFile*> Chosen(const std::string& path, const Walked& w, std::FILE* err) {
  std::vector<const WalkedFile*> chosen;
  for (const WalkedFile& f : w.files) {
    if (f.refused) continue;  // named among the faults
    if (!w.announced || f.verified)
      chosen.push_back(&f);
    else
      std::fprintf(err, "%s: %s: not extracted: %s\n", shown_text::Shown(path).c_str(),
                   shown_text::Shown(DosPathOf(f)).c_str(),
                   f.haveTableCrc ? "it does not match its CRC-32" : "there is no CRC-32 to check it against");
  }
  return chosen;
}

// The first file of chosen that already exists in dir, or null.
const WalkedFile* Existing(const std::string& dir, const std::vector<const WalkedFile*>& chosen) {
  for (const WalkedFile* f : chosen) {
    std::error_code ec;
    // A dangling link counts: writing there would follow it.
    if (std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(HostPathIn(dir, DosPathOf(*f))), ec))) return f;
  }
  return nullptr;
}

// The first folder below dir, on the way to one of the folders, that exists
// as a symbolic link, or "": writing through it would write outside dir.
std::string LinkOnTheWay(const std::string& dir, const std::vector<WalkedFolder>& folders) {
  for (const WalkedFolder& folder : folders) {
    for (size_t end = 0; end != std::string::npos && !folder.path.empty();) {
      end = folder.path.find('\\', end + 1);
      std::string host = HostPathIn(dir, folder.path.substr(0, end));
      std::error_code ec;
      if (std::filesystem::is_symlink(std::filesystem::symlink_status(std::filesystem::u8path(host), ec))) return host;
    }
  }
  return "";
}

// The DOS paths of the folders and files whose names do not show as they
// are (shown_text.h), in payload order.
std::vector<std::string> UnsafeNames(const Walked& w) {
  std::vector<std::string> names;
  for (const WalkedFolder& folder : w.folders)
    if (!shown_text::ShowsAsItIs(folder.path)) names.push_back(folder.path + "\\");
  // A file whose name is no record name is refused among the walk's faults.
  for (const WalkedFile& f : w.files)
    if (!f.refused && !shown_text::ShowsAsItIs(DosPathOf(f))) names.push_back(DosPathOf(f));
  return names;
}

// A damaged installer's faults on err, one line each. False when that
// ends the extraction (without --keep-going).
bool ReportDamage(const std::string& path, const Walked& w, const ExtractOptions& options, std::FILE* err) {
  std::vector<std::string> lines = FaultLines(path, w);
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size();
    std::fprintf(err, "%s%s\n", lines[i].c_str(), last && !options.keepGoing ? "; nothing extracted" : "");
  }
  return options.keepGoing;
}

// A name that holds a control code or bytes that are no text would give
// the host a file the terminal cannot show as it is: each is named on err
// and left out of chosen. False when that ends the extraction (without
// --keep-going); *sound false when any is left out.
bool LeaveOutUnsafe(const std::string& path, const Walked& w, const ExtractOptions& options,
                    std::vector<const WalkedFile*>* chosen, bool* sound, std::FILE* err) {
  std::vector<std::string> unsafe = UnsafeNames(w);
  for (const std::string& name : unsafe)
    std::fprintf(err, "%s: the name \"%s\" holds a control code or a byte that is no text; %s\n",
                 shown_text::Shown(path).c_str(), shown_text::Shown(name).c_str(),
                 options.keepGoing ? "not extracted" : "nothing extracted");
  if (unsafe.empty()) return true;
  if (!options.keepGoing) return false;
  *sound = false;
  chosen->erase(std::remove_if(chosen->begin(), chosen->end(),
                               [](const WalkedFile* f) { return !shown_text::ShowsAsItIs(DosPathOf(*f)); }),
                chosen->end());
  return true;
}

// dir and the installer's folders in it, once nothing would be overwritten
// (without --force) and no folder's way leads through a symbolic link.
// False with the line on err.
bool MakeFolders(const std::string& dir, const Walked& w, const std::vector<const WalkedFile*>& chosen,
                 const ExtractOptions& options, std::FILE* err) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(dir), ec);
  if (ec) {
    std::fprintf(err, "%s: cannot be made: %s\n", shown_text::Shown(dir).c_str(), ec.message().c_str());
    return false;
  }
  const WalkedFile* existing = options.force ? nullptr : Existing(dir, chosen);
  if (existing) {
    std::fprintf(err, "%s: exists; nothing extracted (--force overwrites)\n",
                 shown_text::Shown(HostPathIn(dir, DosPathOf(*existing))).c_str());
    return false;
  }
  std::string link = LinkOnTheWay(dir, w.folders);
  if (!link.empty()) {
    std::fprintf(err, "%s: is a symbolic link, and the installer's folder goes there; nothing extracted\n",
                 shown_text::Shown(link).c_str());
    return false;
  }
  for (const WalkedFolder& folder : w.folders) {
    if (!shown_text::ShowsAsItIs(folder.path)) continue;
    std::string host = HostPathIn(dir, folder.path);
    std::filesystem::create_directories(std::filesystem::u8path(host), ec);
    if (ec) {
      std::fprintf(err, "%s: cannot be made: %s\n", shown_text::Shown(host).c_str(), ec.message().c_str());
      return false;
    }
  }
  return true;
}

// The chosen files written into dir, their bytes read a second time, in
// pieces, as they are written. False with the line on err.
bool WriteChosen(const std::string& path, const std::string& dir, const Walked& w,
                 const std::vector<const WalkedFile*>& chosen, const ExtractOptions& options, std::FILE* out,
                 std::FILE* err) {
  int64_t bytes = 0;
  for (const WalkedFile* f : chosen) bytes += f->size;
  // The names written scroll by on a terminal; a progress line there would
  // be torn by them.
  progress::ProgressLine line(stderr, progress::Wanted(stderr, options.quiet) && !os::IsTerminal(out),
                              "extracting", static_cast<int64_t>(chosen.size()), bytes);
  ChosenWriter writer(dir, w, chosen, out, &line);
  Walked again;
  if (!chosen.empty() && !WalkInstallerFile(path, &again, err, options.volumesDir, WalkProgress{}, &writer))
    return false;
  line.Finish();
  std::string error = writer.Error();
  if (error.empty() && writer.Written() != chosen.size())
    error = path + ": the installer changed while it was read; " + std::to_string(writer.Written()) + " of " +
            std::to_string(chosen.size()) + " files extracted";
  if (error.empty()) return true;
  std::fprintf(err, "%s\n", shown_text::Shown(error).c_str());
  return false;
}

}  // namespace

int ExtractInstaller(const std::string& path, const std::string& dir, const ExtractOptions& options,
                     std::FILE* out, std::FILE* err) {
  Walked w;
  if (!WalkInstallerFile(path, &w, err, options.volumesDir, WalkProgress{"checking", options.quiet})) return 1;
  bool sound = w.Sound();
  if (!sound && !ReportDamage(path, w, options, err)) return 1;
  std::vector<const WalkedFile*> chosen = Chosen(path, w, err);
  if (!LeaveOutUnsafe(path, w, options, &chosen, &sound, err) || !MakeFolders(dir, w, chosen, options, err) ||
      !WriteChosen(path, dir, w, chosen, options, out, err))
    return 1;
  return sound ? 0 : 1;
}

}  // namespace vexapack
