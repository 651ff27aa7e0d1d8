/*
 * Cuts an encoded installer into the volumes of a set and puts them in place together.
 * BuildVolumeSet turns the options into a cut rule, and CutIntoVolumes takes its sinks from
 * SetFiles: temporary files, or plain counters for a dry run. A lone volume is checked against the
 * payload, further volumes against their own CRC-32 in Commit, and the files move to their places
 * after that. Until Commit succeeds, the destructor of SetFiles removes the temporary files on
 * whatever path the function returns.
 */
#include "tools/vexapack/volume_set_build.h"


#include <algorithm>
#include <memory>

#include "format/upper_case.h"
#include "format/volume_format.h"
#include "host_common/os/os.h"
#include "pack/volume_split.h"
#include "tools/vexapack/dos_file_name.h"
#include "tools/vexapack/dry_run.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/read_back_check.h"
#include "tools/vexapack/stale_volumes.h"
#include "tools/vexapack/temp_file.h"

namespace vexapack {
namespace {

// The base name of the set's further volumes: the output's file name
// before its extension, upper-cased, which must be a DOS name.
bool SetBaseName(const std::string& named, std::string* hostBase, std::string* dosBase, std::string* error) {
  // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole name is the leaf.
  std::string leaf = named.substr(named.find_last_of(os::Separators()) + 1);
  *hostBase = named.substr(0, named.size() - leaf.size()) + leaf.substr(0, leaf.find('.'));
  // The stem ends at the first dot: "out/my.app.exe" gives the stem "my" and the host base
  // "out/my".
  std::string stem = leaf.substr(0, leaf.find('.')), dosName, why;
  std::string upper;
  // The converted name must equal the stem in upper case, so a stem that DosFileName alters in
  // some other way is refused too, even when it gives no reason.
  for (char c : stem) upper += static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
  if (!DosFileName(stem, &dosName, &why) || dosName != upper) {
    *error = Fault(named, "a volume set's files are named after the installer's name before its extension, \"" +
                              stem + "\": " + (why.empty() ? "not a DOS name" : why));
    return false;
  }
  *dosBase = dosName;
  return true;
}

// A sink that keeps nothing: a dry run's volumes, counted.
class CountingSink : public pack::ByteSink {
 public:
  bool Write(const uint8_t*, size_t size) override {
    size_ += size;
    return true;
  }
  // A patch rewrites bytes already counted, so the size stays as it is.
  bool Patch(uint64_t, const uint8_t*, size_t) override { return true; }
  // Nothing was kept to read back, so a read has to fail rather than hand out made-up bytes.
  bool Read(uint64_t, uint8_t*, size_t) override { return false; }
  bool Truncate(uint64_t size) override {
    // Truncating can lower the count but never raise it.
    size_ = std::min(size_, size);
    return true;
  }
  uint64_t Size() const override { return size_; }

 private:
  uint64_t size_ = 0;
};

// The volumes of a set as temporary files beside their places (nothing
// but counts for a dry run); they take their places all together once
// every one is written and read back, and are removed otherwise.
class SetFiles : public pack::VolumeSinks {
 public:
  SetFiles(const std::string& output, const std::string& hostBase, const std::string& dosBase, bool dry)
      : output_(output), hostBase_(hostBase), dosBase_(dosBase), dry_(dry) {}
  // Commit empties temps_ once the files have moved, so this finds work only after a failure.
  ~SetFiles() override {
    for (const std::string& t : temps_) os::Remove(t);
  }

  // The lists grow in call order and the other methods index them by it, so volumes must be asked
  // for from 1 upward, each once. The sink returned belongs to this object and must not outlive
  // it.
  pack::ByteSink* Volume(uint16_t number, uint16_t disk, std::string* error) override {
    std::string path = output_;
    if (number > 1) {
      char name[16];
      VolumeFileName(dosBase_.c_str(), number, name);
      // Takes just what VolumeFileName puts after the base and adds it to the host base, so the
      // folder and the letter case the user typed are kept.
      path = hostBase_ + std::string(name).substr(dosBase_.size());
    }
    paths.push_back(path);
    disks.push_back(disk);
    if (dry_) {
      counted_.emplace_back(new CountingSink);
      return counted_.back().get();
    }
    std::string temp = path + ".XXXXXX";
    int fd = os::CreateTemp(&temp);
    if (fd < 0) {
      *error = path + ": cannot be written: " + std::strerror(errno);
      return nullptr;
    }
    // Noted as soon as the file exists, so that a later failure still gets it removed.
    temps_.push_back(temp);
    files_.emplace_back(new pack::FileSink);
    files_.back()->Adopt(fd);
    return files_.back().get();
  }

  uint64_t Size(size_t i) const { return dry_ ? counted_[i]->Size() : files_[i]->Size(); }
  size_t Count() const { return paths.size(); }
  // Volume 1 as written (at most one MZ header and its program).
  bool ReadFirst(pack::Bytes* exe) {
    // Not for a dry run, which leaves files_ empty.
    exe->resize(files_[0]->Size());
    return files_[0]->Read(0, exe->data(), exe->size());
  }

  // Each further volume read back against its header's CRC-32, then every
  // volume moved to its place. False with the fault in error.
  bool Commit(std::string* error) {
    // Starts at the second volume, since volume 1 is the MZ program and has no volume header to
    // check against.
    for (size_t i = 1; i < files_.size(); ++i) {
      uint8_t head[kVolumeHeaderSize];
      VolumeHeader h;
      uint32_t crc;
      // The order matters: h.crc can be compared only after the header was read and parsed. The
      // CRC-32 covers the bytes behind the header.
      if (!files_[i]->Read(0, head, sizeof head) || !ReadVolumeHeader(head, &h) ||
          !pack::SinkCrc(files_[i].get(), kVolumeHeaderSize, files_[i]->Size() - kVolumeHeaderSize, &crc) ||
          crc != h.crc) {
        *error = Fault(paths[i], "does not read back as it was written");
        return false;
      }
    }
    // Every file is closed before the first one moves, so a fault that shows up on closing still
    // leaves the earlier set untouched.
    for (size_t i = 0; i < files_.size(); ++i)
      if (!files_[i]->Close()) {
        *error = SystemFault(paths[i], "cannot be written");
        return false;
      }
    // All of them or none: an earlier set stays whole when one cannot
    // take its place.
    if (!MoveAllIntoPlace(temps_, paths, error)) return false;
    temps_.clear();
    return true;
  }

  std::vector<std::string> paths;
  std::vector<uint16_t> disks;

 private:
  std::string output_, hostBase_, dosBase_;
  bool dry_;
  std::vector<std::string> temps_;
  std::vector<std::unique_ptr<pack::FileSink>> files_;
  std::vector<std::unique_ptr<CountingSink>> counted_;
};

}  // namespace

bool BuildVolumeSet(const BuildOptions& options, const InputTree& tree, const pack::Payload& payload,
                    const pack::Bytes& stub, pack::ByteSink* sink, const pack::Layout& layout,
                    const std::string& named, std::vector<std::string>* warnings, std::string* error,
                    std::FILE* report) {
  pack::CutRule rule;
  // A diskKb of 0 means no disk format was given and leaves rule.disk at its default.
  if (options.diskKb && !pack::FloppyFitOf(options.diskKb, &rule.disk)) {
    *error = "--disk " + std::to_string(options.diskKb) + ": not a floppy format (360, 720, 1200, 1440, 2880)";
    return false;
  }
  rule.reserve = static_cast<uint64_t>(options.reserve);
  rule.volumeSize = static_cast<uint64_t>(options.volumeSize);
  std::string hostBase, dosBase = "INSTALL";
  if (!options.output.empty() && !SetBaseName(options.output, &hostBase, &dosBase, error)) return false;
  SetFiles files(options.output, hostBase, dosBase, options.dryRun);
  std::string why;
  // A message from SetFiles::Volume already begins with the path of its volume, so it is passed on
  // as it is; other faults get the installer's name in front.
  if (!pack::CutIntoVolumes(stub, sink, layout, rule, dosBase, &files, &why)) {
    *error = why.find(": cannot be written") != std::string::npos ? why : Fault(named, why);
    return false;
  }
  // A single volume is a complete installer and can be checked whole against the payload.
  if (files.Count() == 1 && !options.dryRun) {
    pack::Bytes exe;
    if (!files.ReadFirst(&exe)) {
      *error = SystemFault(named, "cannot be read back");
      return false;
    }
    if (!CheckBuilt(exe, {}, payload, named, error)) return false;
  }
  if (options.dryRun) {
    if (report) {
      WriteDryRun(tree, payload, report);
      // The disk number of the last volume serves as the count of disks.
      std::fprintf(report, "%zu volumes on %d disks\n", files.Count(), files.disks.back());
    }
    return true;
  }
  if (!files.Commit(error)) return false;
  // Runs after Commit, so a failed build keeps the volumes of an earlier set. A new set of 3
  // starts the removal at volume 4. What comes back is added to the warnings and does not fail the
  // build.
  for (const std::string& w : RemoveStaleVolumes(options.output, static_cast<uint16_t>(files.Count() + 1), report))
    warnings->push_back(w);
  if (report && files.Count() > 1)
    for (size_t i = 0; i < files.Count(); ++i)
      std::fprintf(report, "%s: volume %zu of %zu, disk %d, %llu bytes\n", files.paths[i].c_str(), i + 1,
                   files.Count(), files.disks[i], static_cast<unsigned long long>(files.Size(i)));
  return true;
}

}  // namespace vexapack
