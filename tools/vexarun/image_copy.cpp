/*
 * Gives a DOSBox run a copy of the user's floppy image to work on and decides afterwards whether
 * that copy may replace the original. CopyImage fills an ImageCopy with both paths and the image's
 * bytes, and PutImageBack needs that record after the run: its bytes are the yardstick for what
 * DOSBox changed, for what must still be there, and for whether another program touched the
 * original. Each refusal leaves one reason in why.
 */
#include "tools/vexarun/image_copy.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "host_common/os/os.h"
#include "tools/common/fat12_reader.h"
#include "tools/common/grouped_number.h"
#include "tools/common/whole_file.h"
#include "tools/vexarun/disk_image_drive.h"

namespace vexarun {

namespace fs = std::filesystem;

bool SoundAfterRun(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, std::string* why) {
  if (after.size() != before.size()) {
    *why = "it changed size from " + grouped_number::Grouped(before.size()) + " to " +
           grouped_number::Grouped(after.size()) + " bytes";
    return false;
  }
  fat12::Disk was, is;
  std::string fault;
  if (!fat12::ReadDisk(after.data(), after.size(), &is, &fault)) {
    *why = "its file system is damaged: " + fault;
    return false;
  }
  if (!fat12::ReadDisk(before.data(), before.size(), &was, &fault)) {
    *why = "it was no disk vexarun reads before the run: " + fault;
    return false;
  }
  // Compares by path, so contents may change and new entries may appear; only a missing path
  // refuses the copy.
  std::set<std::string> there;
  for (const fat12::DiskEntry& e : is.entries) there.insert(e.path);
  for (const fat12::DiskEntry& e : was.entries)
    if (!there.count(e.path)) {
      *why = e.path + " is gone from it";
      return false;
    }
  return true;
}

bool CopyImage(const std::string& original, const std::string& copy, ImageCopy* made, std::string* why) {
  fat12::Disk disk;
  if (!ReadFloppyImage(original, &made->before, &disk, why)) return false;
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(made->before.data()), static_cast<std::streamsize>(made->before.size()));
  out.close();
  // close flushes what is still buffered, so a full disk can show only here, not after write.
  if (!out) {
    *why = copy + ": cannot be written";
    return false;
  }
  // DOSBox sees the copy as it would the image: read-only when it is.
  std::error_code ec;
  fs::permissions(copy, fs::status(original, ec).permissions(), ec);
  made->original = original;
  made->copy = copy;
  return true;
}

PutBack PutImageBack(const ImageCopy& image, std::string* why) {
  std::vector<uint8_t> after;
  std::string fault;
  std::error_code ec;
  // The size is asked before the bytes are read, so a copy that grew is refused without loading
  // it.
  uintmax_t size = fs::file_size(image.copy, ec);
  if (ec || size != image.before.size()) {
    *why = ec ? "DOSBox's copy of it is gone" : "DOSBox's copy of it changed size from " +
                                                   grouped_number::Grouped(image.before.size()) + " to " +
                                                   grouped_number::Grouped(size) + " bytes";
    return PutBack::kKept;
  }
  if (!whole_file::Read(image.copy, &after, &fault)) {
    *why = fault;
    return PutBack::kKept;
  }
  if (after == image.before) return PutBack::kUnchanged;
  if (!SoundAfterRun(image.before, after, why)) return PutBack::kKept;
  // The file a link names is replaced, not the link, and keeps its mode.
  std::string target = fs::canonical(image.original, ec).string();
  os::FileInfo info;
  if (ec || !os::Info(target, &info) || info.kind != os::Kind::kFile) {
    *why = "it is gone";
    return PutBack::kKept;
  }
  if (!info.writable) {
    *why = "it is write-protected";
    return PutBack::kKept;
  }
  // What another program wrote to it meanwhile is not overwritten.
  std::vector<uint8_t> now;
  if (!whole_file::Read(target, &now, &fault) || now != image.before) {
    *why = "it changed during the run";
    return PutBack::kKept;
  }
  // Lies in the target's own folder, so the rename stays within one file system and needs no
  // copying over the image itself.
  std::string temp = target + ".vexarun-new";
  fs::perms mode = fs::status(target, ec).permissions();
  if (!ec) fs::copy_file(image.copy, temp, fs::copy_options::overwrite_existing, ec);
  // The mode is set before the rename, so the image never shows up under its name with another
  // one.
  if (!ec) fs::permissions(temp, mode, ec);
  if (!ec && !os::Rename(temp, target)) ec = std::error_code(errno, std::generic_category());
  if (ec) {
    *why = "it cannot be written: " + ec.message();
    // The message is already built, as this call overwrites ec.
    fs::remove(temp, ec);
    return PutBack::kKept;
  }
  return PutBack::kPutBack;
}

}  // namespace vexarun
