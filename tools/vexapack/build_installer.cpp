#include "tools/vexapack/build_installer.h"

#include "installer/destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "pack/lzw_encoder.h"
#include "pack/mz_header.h"
#include "pack/byte_sink.h"
#include "pack/payload_stream.h"
#include "pack/payload_writer.h"
#include "pack/volume_split.h"
#include "format/volume_format.h"
#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "host_common/local_time.h"
#include "format/upper_case.h"
#include "format/path_chars.h"
#include "tools/common/data_files.h"
#include "tools/common/dosbox_limit.h"
#include "tools/vexapack/dos_name.h"
#include "tools/vexapack/dos_path_check.h"
#include "tools/vexapack/input_tree.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/temp_file.h"

namespace vexapack {
namespace {


const char kStubName[] = "VEXASTUB.EXE";

enum { kClusterBytes = 4096 };

std::string Fault(const std::string& file, const std::string& what) { return file + ": " + what; }
std::string SystemFault(const std::string& file, const std::string& what) {
  return Fault(file, what + ": " + std::strerror(errno));
}

bool ReadWhole(const std::string& path, pack::Bytes* data, std::time_t* mtime, std::string* error) {
  // O_NONBLOCK: a named pipe must not hold the build up; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    *error = SystemFault(path, "cannot be read");
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    *error = Fault(path, "is not a regular file");
    return false;
  }
  data->clear();
  uint8_t buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data->insert(data->end(), buf, buf + n);
  int readErrno = errno;
  close(fd);
  if (n < 0) {
    errno = readErrno;
    *error = SystemFault(path, "cannot be read");
    return false;
  }
  *mtime = st.st_mtime;
  return true;
}

// The DOS date and time of a file modified at mtime.
DosStamp FileStamp(const BuildOptions& options, std::time_t mtime) {
  DosStamp stamp;
  std::string why;
  if (!options.date.empty() && host::ParseDosStamp(options.date, &stamp, &why)) return stamp;
  if (options.sourceDateEpoch < 0) return host::ToDosStamp(mtime);
  return host::ToDosStampUtc(std::min<std::time_t>(mtime, static_cast<std::time_t>(options.sourceDateEpoch)));
}

// True when the build may cut the payload into a volume set.
bool Cuts(const BuildOptions& options) { return options.diskKb != 0 || options.volumeSize != 0; }

std::string PastTheHeader(const std::string& path, int64_t written, bool exact) {
  return Fault(path, "takes the files as written to " + std::string(exact ? "" : "at least ") +
                         std::to_string(written) + " bytes, past the " + std::to_string(kMaxHeaderEnd) +
                         " that an installer's MZ header can carry; --disk or --volume-size cuts the payload "
                         "into volumes");
}

// A record's size is a signed 32-bit number, and a FAT16 file holds no
// more.
constexpr int64_t kLargestFile = 2147483647;

std::string TooLarge(const std::string& path, int64_t size) {
  return Fault(path, "is " + std::to_string(size) + " bytes; an installer's file holds at most " +
                         std::to_string(kLargestFile) + " (2 GB less one), as DOS does");
}

// The data as written only grows as files come in, and a file takes at
// least LeastWrittenBytes of its size: the file whose size makes the MZ
// header's limit certain is named before a byte is read, as is a file
// larger than any installer holds. A file that cannot be looked at is left
// to the read, which names it in its turn.
bool CheckSizes(const InputTree& tree, const BuildOptions& options, std::string* error) {
  int64_t least = 0;
  for (const TreeFolder& folder : tree.folders) {
    if (!folder.dosPath.empty()) least += static_cast<int64_t>(kFileRecordSize + DosPathText(folder.dosPath).size());
    for (const TreeFile& in : folder.files) {
      struct stat st;
      if (stat(in.hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      if (st.st_size > kLargestFile) {
        *error = TooLarge(in.hostPath, st.st_size);
        return false;
      }
      least += LeastWrittenBytes(st.st_size, options.packing);
      if (!Cuts(options) && least > static_cast<int64_t>(kMaxHeaderEnd)) {
        *error = PastTheHeader(in.hostPath, least, options.packing == Packing::kStore);
        return false;
      }
    }
  }
  return true;
}

std::string SinkFault(const std::string& what) {
  return "vexapack: the payload's temporary file cannot be " + what + ": " + std::strerror(errno);
}

// Reads the files and settles each one's packing, one file at a time,
// writing each into the stream as it is read: the payload keeps a file's
// name, date, size, CRC-32 and packing, not its bytes. The file that takes
// the data as written past the MZ header's limit is named as soon as its
// bytes read make that certain.
bool LoadFiles(const std::vector<TreeFile>& inputs, const BuildOptions& options, const PackSettings& settings,
               pack::PayloadStream* stream, pack::Payload* payload, int64_t* writtenSoFar, std::string* error) {
  int64_t& written = *writtenSoFar;
  for (const TreeFile& in : inputs) {
    PackedInput packed;
    int64_t least = 0;
    int64_t room = Cuts(options) ? INT64_MAX : static_cast<int64_t>(kMaxHeaderEnd) - written;
    if (!stream->BeginFile(in.dosName)) {
      *error = SinkFault("written");
      return false;
    }
    PackResult result = PackInputFile(in.hostPath, settings, room, stream->sink(), &packed, &least, error);
    if (result == PackResult::kUnreadable) return false;
    if (result == PackResult::kTooLarge) {
      *error = PastTheHeader(in.hostPath, written + least, options.packing == Packing::kStore);
      return false;
    }
    written += packed.written;
    if (packed.size == 0) {
      *error = Fault(in.hostPath, "is empty; an installer cannot carry an empty file");
      return false;
    }
    if (packed.size > kLargestFile) {  // it grew while it was read
      *error = TooLarge(in.hostPath, packed.size);
      return false;
    }
    pack::PayloadFile file;
    file.name = in.dosName;
    DosStamp stamp = FileStamp(options, packed.mtime);
    file.time = stamp.time;
    file.date = stamp.date;
    file.effort = options.effort;
    file.compress = packed.compress;
    file.size = packed.size;
    file.crc = packed.crc;
    if (!stream->EndFile(file.size, file.compress, file.crc, file.time, file.date)) {
      *error = SinkFault("written");
      return false;
    }
    payload->files.push_back(std::move(file));
  }
  return true;
}

// The top folder's files, then each folder's record and files, written
// into the stream. A folder record counts towards the MZ header's limit
// like the data.
bool LoadTree(const InputTree& tree, const BuildOptions& options, pack::PayloadStream* stream,
              pack::Payload* payload, std::string* error) {
  if (!CheckSizes(tree, options, error)) return false;
  int64_t files = 0, bytes = 0;
  for (const TreeFolder& folder : tree.folders)
    for (const TreeFile& in : folder.files) {
      struct stat st;
      ++files;
      if (stat(in.hostPath.c_str(), &st) == 0) bytes += st.st_size;
    }
  // A set is not walked back whole (see BuildVolumeSet): its blocks are checked as they are made.
  pack::LzwBlockPool pool(options.jobs ? options.jobs : pack::MachineJobs(), Cuts(options));
  progress::ProgressLine line(stderr, options.progress, "building", files, bytes);
  PackSettings settings{options.packing, options.effort, &pool, &line};
  if (!stream->Begin()) {
    *error = SinkFault("written");
    return false;
  }
  int64_t written = 0;  // the data and folder records so far, as the limit counts them
  for (const TreeFolder& folder : tree.folders) {
    if (!folder.dosPath.empty()) {
      pack::PayloadFile record;
      record.folder = true;
      std::string path = DosPathText(folder.dosPath);
      record.data.assign(path.begin(), path.end());
      if (!stream->AddFolder(record.data.data(), record.data.size())) {
        *error = SinkFault("written");
        return false;
      }
      written += static_cast<int64_t>(kFileRecordSize + path.size());
      payload->files.push_back(std::move(record));
    }
    if (!LoadFiles(folder.files, options, settings, stream, payload, &written, error)) return false;
  }
  return true;
}

// Every file in whole clusters, and one cluster for each folder it makes.
int32_t ClusterKb(const pack::Payload& payload) {
  int64_t kb = 0;
  for (const pack::PayloadFile& f : payload.files) {
    int64_t bytes = f.folder ? 1 : pack::ContentSize(f);
    kb += (bytes + kClusterBytes - 1) / kClusterBytes * (kClusterBytes / 1024);
  }
  return static_cast<int32_t>(kb);
}

// The payload's files without its folder records.
std::vector<const pack::PayloadFile*> FilesOf(const pack::Payload& payload) {
  std::vector<const pack::PayloadFile*> files;
  for (const pack::PayloadFile& f : payload.files)
    if (!f.folder) files.push_back(&f);
  return files;
}

bool LoadStub(const std::string& path, pack::Bytes* stub, std::string* error) {
  std::time_t ignored;
  if (!ReadWhole(path, stub, &ignored, error)) return false;
  MzLayout info;
  std::string why;
  if (!pack::ReadMzHeader(*stub, &info, &why)) {
    *error = Fault(path, "cannot be the installer's stub: " + why);
    return false;
  }
  if (FindPayload(stub->data(), static_cast<uint32_t>(stub->size()), &info) == PayloadFault::kNone) {
    *error = Fault(path, "already carries an install payload; give the stub without one");
    return false;
  }
  return true;
}

// Reads the installer back as the installer would and compares every file.
bool CheckBuilt(const pack::Bytes& exe, const std::vector<VolumeInput>& further, const pack::Payload& payload,
                const std::string& output, std::string* error) {
  Walked walked = WalkInstaller(exe, further);
  std::vector<const pack::PayloadFile*> files = FilesOf(payload);
  bool same = walked.Sound() && walked.announced == payload.checksums && walked.files.size() == files.size() &&
              walked.folders.size() == payload.files.size() - files.size();
  // Each file as its size and CRC-32 when read (the bytes are not kept).
  for (size_t i = 0; same && i < files.size(); ++i)
    same = static_cast<int64_t>(walked.files[i].contents.size()) == pack::ContentSize(*files[i]) &&
           pack::Crc32Of(walked.files[i].contents.data(), walked.files[i].contents.size()) ==
               pack::ContentCrc(*files[i]);
  if (same) return true;
  std::string what = !walked.volumeFaults.empty()      ? walked.volumeFaults.front()
                     : walked.damaged                  ? walked.damage
                     : !walked.checksumFaults.empty() ? walked.checksumFaults.front().what
                                                      : "a file does not read back as it went in";
  if (walked.damaged && walked.files.size() < files.size() && files[walked.files.size()]->compress)
    what += " (the LZW encoder's output; --store packs without it)";
  *error = Fault(output, "the new installer fails its check, nothing written: " + what);
  return false;
}

bool WriteAtomically(const std::string& output, const pack::Bytes& exe, std::string* error) {
  std::string temp = output + ".XXXXXX";
  int fd = CreateTempFile(&temp);
  if (fd < 0) {
    *error = SystemFault(output, "cannot be written");
    return false;
  }
  bool ok = WriteAll(fd, exe.data(), exe.size());
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), output.c_str()) == 0) return true;
  *error = SystemFault(output, "cannot be written");
  unlink(temp.c_str());
  return false;
}

void WriteDryRunRow(std::FILE* out, const std::string& path, const std::string& size, const char* packing,
                   const std::string& link) {
  char row[512];
  std::snprintf(row, sizeof row, "%-24s %9s  %-10s  %s", path.c_str(), size.c_str(), packing,
                link.empty() ? "" : ("-> " + link).c_str());
  std::string text = row;
  std::fprintf(out, "%s\n", text.substr(0, text.find_last_not_of(' ') + 1).c_str());
}

// Every file as it would go in, in payload order, then the totals.
void WriteDryRun(const InputTree& tree, const pack::Payload& payload, std::FILE* out) {
  WriteDryRunRow(out, "DOS path", "Size", "Packing", "");
  std::vector<const pack::PayloadFile*> files = FilesOf(payload);
  size_t next = 0;
  int64_t bytes = 0;
  for (const TreeFolder& folder : tree.folders) {
    std::string prefix = folder.dosPath.empty() ? "" : DosPathText(folder.dosPath) + "\\";
    if (!folder.dosPath.empty()) WriteDryRunRow(out, prefix, "", "folder", folder.linkTarget);
    for (const TreeFile& file : folder.files) {
      const pack::PayloadFile& packed = *files[next++];
      WriteDryRunRow(out, prefix + file.dosName, std::to_string(pack::ContentSize(packed)),
                     packed.compress ? "compressed" : "stored", file.linkTarget);
      bytes += pack::ContentSize(packed);
    }
  }
  std::fprintf(out, "%zu %s, %lld bytes; required space %dK; nothing written (dry run)\n", next,
               next == 1 ? "file" : "files", static_cast<long long>(bytes), payload.requiredKb);
}

// The base name of the set's further volumes: the output's file name
// before its extension, upper-cased, which must be a DOS name.
bool SetBaseName(const std::string& named, std::string* hostBase, std::string* dosBase, std::string* error) {
  std::string leaf = named.substr(named.rfind('/') + 1);
  *hostBase = named.substr(0, named.size() - leaf.size()) + leaf.substr(0, leaf.find('.'));
  std::string stem = leaf.substr(0, leaf.find('.')), dosName, why;
  if (stem.empty() || stem.size() > kSetBaseNameSize || !DosFileName(stem, &dosName, &why) || dosName != [&] {
        std::string u;
        for (char c : stem) u += static_cast<char>(UpperCase(static_cast<uint8_t>(c)));
        return u;
      }()) {
    *error = Fault(named, "a volume set's files are named after the installer's: its name before the "
                          "extension must be a DOS name of 1 to 8 characters");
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
  bool Patch(uint64_t, const uint8_t*, size_t) override { return true; }
  bool Read(uint64_t, uint8_t*, size_t) override { return false; }
  bool Truncate(uint64_t size) override {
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
  ~SetFiles() override {
    for (const std::string& t : temps_) unlink(t.c_str());
  }

  pack::ByteSink* Volume(uint16_t number, uint16_t disk, std::string* error) override {
    std::string path = output_;
    if (number > 1) {
      char name[16];
      VolumeFileName(dosBase_.c_str(), number, name);
      path = hostBase_ + std::string(name).substr(dosBase_.size());
    }
    paths.push_back(path);
    disks.push_back(disk);
    if (dry_) {
      counted_.emplace_back(new CountingSink);
      return counted_.back().get();
    }
    std::string temp = path + ".XXXXXX";
    int fd = CreateTempFile(&temp);
    if (fd < 0) {
      *error = path + ": cannot be written: " + std::strerror(errno);
      return nullptr;
    }
    temps_.push_back(temp);
    files_.emplace_back(new pack::FileSink);
    files_.back()->Adopt(fd);
    return files_.back().get();
  }

  uint64_t Size(size_t i) const { return dry_ ? counted_[i]->Size() : files_[i]->Size(); }
  size_t Count() const { return paths.size(); }
  // Volume 1 as written (at most one MZ header and its program).
  bool ReadFirst(pack::Bytes* exe) {
    exe->resize(files_[0]->Size());
    return files_[0]->Read(0, exe->data(), exe->size());
  }

  // Each further volume read back against its header's CRC-32, then every
  // volume moved to its place. False with the fault in error.
  bool Commit(std::string* error) {
    for (size_t i = 1; i < files_.size(); ++i) {
      uint8_t head[kVolumeHeaderSize];
      VolumeHeader h;
      uint32_t crc;
      if (!files_[i]->Read(0, head, sizeof head) || !ReadVolumeHeader(head, &h) ||
          !pack::SinkCrc(files_[i].get(), kVolumeHeaderSize, files_[i]->Size() - kVolumeHeaderSize, &crc) ||
          crc != h.crc) {
        *error = Fault(paths[i], "does not read back as it was written");
        return false;
      }
    }
    for (size_t i = 0; i < files_.size(); ++i)
      if (!files_[i]->Close()) {
        *error = SystemFault(paths[i], "cannot be written");
        return false;
      }
    for (size_t i = 0; i < temps_.size(); ++i)
      if (rename(temps_[i].c_str(), paths[i].c_str()) != 0) {
        *error = SystemFault(paths[i], "cannot be written");
        return false;
      }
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

// Cuts the payload in sink into the set's volumes, written to disk as
// they are cut. A payload that volume 1 holds whole is the one plain
// installer and is read back and checked as any; a set's LZW blocks were
// each decoded again as they were made, and each further volume is read
// back against its CRC-32, so that no set needs to be held in memory.
bool BuildVolumeSet(const BuildOptions& options, const InputTree& tree, const pack::Payload& payload,
                    const pack::Bytes& stub, pack::ByteSink* sink, const pack::Layout& layout,
                    const std::string& named, std::string* error, std::FILE* report) {
  pack::CutRule rule;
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
  if (!pack::CutIntoVolumes(stub, sink, layout, rule, dosBase, &files, &why)) {
    *error = why.find(": cannot be written") != std::string::npos ? why : Fault(named, why);
    return false;
  }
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
      std::fprintf(report, "%zu volumes on %d disks\n", files.Count(), files.disks.back());
    }
    return true;
  }
  if (!files.Commit(error)) return false;
  if (report && files.Count() > 1)
    for (size_t i = 0; i < files.Count(); ++i)
      std::fprintf(report, "%s: volume %zu of %zu, disk %d, %llu bytes\n", files.paths[i].c_str(), i + 1,
                   files.Count(), files.disks[i], static_cast<unsigned long long>(files.Size(i)));
  return true;
}

}  // namespace

std::string DefaultStubPath() { return data_files::Find(kStubName); }

bool CheckDefaultDir(const std::string& dir, std::string* accepted, std::string* why) {
  // Each rule has its own refusal, so that the line says which one the
  // path breaks; the installer's own validation has the last word.
  std::string upper;
  for (size_t i = 0; i < dir.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(dir[i]);
    if (c == ' ') {
      *why = "holds a blank, which the installer's editor refuses";
      return false;
    }
    if (c < ' ' || c == 0x7F) {
      *why = "holds the control code " + std::to_string(c) + ", which the installer's editor refuses";
      return false;
    }
    if (IsForbiddenPathChar(c)) {
      *why = std::string("holds the character '") + dir[i] + "', which the installer's editor refuses";
      return false;
    }
    if (c == '/') {
      *why = "holds '/': only '\\' separates the directories of a destination";
      return false;
    }
    if (c == ':' && i != 1) {
      *why = "holds a colon that does not follow a drive letter";
      return false;
    }
    upper += static_cast<char>(UpperCase(c));
  }
  if (upper.size() < 3 || upper[0] < 'A' || upper[0] > 'Z' || upper[1] != ':' || upper[2] != '\\') {
    *why = upper.size() >= 2 && upper[1] == ':' && (upper[0] < 'A' || upper[0] > 'Z')
               ? "names no drive letter before its colon"
               : "must begin with a drive letter, a colon and a backslash, as C:\\GAMES does";
    return false;
  }
  if (upper.find("\\\\") != std::string::npos) {
    *why = "holds two backslashes in a row";
    return false;
  }
  if (upper.size() > kDestinationFieldWidth) {
    *why = "is " + std::to_string(upper.size()) + " characters long; the installer's field holds " +
           std::to_string(kDestinationFieldWidth);
    return false;
  }
  // Each directory an 8.3 name as it stands: a longer one would be cut by
  // DOS and refused by the host engine, so the two would not agree.
  for (size_t at = 3; at < upper.size();) {
    size_t end = std::min(upper.find('\\', at), upper.size());
    std::string name = upper.substr(at, end - at), dosName, reason;
    if (!DosFileName(name, &dosName, &reason)) {
      *why = "the directory " + name + ": " + reason;
      return false;
    }
    at = end + 1;
  }
  if (!IsWellFormedDestination(upper.c_str())) {
    *why = "is not a path the installer accepts";
    return false;
  }
  *accepted = upper;
  return true;
}

bool BuildInstaller(const BuildOptions& options, std::string* error, std::FILE* report) {
  std::string defaultDir, why;
  if (!CheckDefaultDir(options.defaultDir, &defaultDir, &why)) {
    *error = "--default-dir " + options.defaultDir + ": " + why;
    return false;
  }
  TreeOptions treeOptions;
  treeOptions.rename = options.rename;
  treeOptions.excludes = options.excludes;
  treeOptions.output = options.output;
  InputTree tree;
  std::vector<std::string> faults;
  if (!CollectInputTree(options.inputs, treeOptions, &tree, &faults)) {
    error->clear();
    for (const std::string& f : faults) *error += (error->empty() ? "" : "\n") + f;
    return false;
  }
  std::string warning;
  if (!CheckDosPathLimit(tree, defaultDir, &why, &warning)) {
    *error = why;
    return false;
  }
  if (!warning.empty()) std::fprintf(stderr, "vexapack: warning: %s\n", warning.c_str());
  if (report)
    for (const Renamed& r : tree.renamed) std::fprintf(report, "%s -> %s\n", r.hostPath.c_str(), r.dosPath.c_str());
  pack::Payload payload;
  payload.defaultDir = defaultDir;
  payload.checksums = options.checksums;
  // A payload of one MZ header stays in memory; a set's goes to disk.
  pack::MemorySink memory;
  pack::FileSink spool;
  if (Cuts(options) && !spool.OpenSpool()) {
    *error = SinkFault("made");
    return false;
  }
  pack::ByteSink* sink = Cuts(options) ? static_cast<pack::ByteSink*>(&spool) : &memory;
  pack::PayloadStream stream(sink, payload);
  if (!LoadTree(tree, options, &stream, &payload, error)) return false;
  payload.requiredKb = options.requiredKb >= 0 ? static_cast<int32_t>(options.requiredKb) : ClusterKb(payload);
  pack::Layout layout;
  if (!stream.Finish(payload.requiredKb, &layout)) {
    *error = SinkFault("written");
    return false;
  }
  std::string stubPath = options.stub.empty() ? DefaultStubPath() : options.stub;
  if (stubPath.empty()) {
    *error = Fault(kStubName, "the DOS stub is in neither " + data_files::Places() +
                                  " (not built or not installed); name an MZ program with --stub");
    return false;
  }
  pack::Bytes stub;
  if (!LoadStub(stubPath, &stub, error) || !FillProductTexts(options.texts, stubPath, &stub, error)) return false;
  // A dry run may have no output to name in its faults.
  const std::string named = options.output.empty() ? "vexapack" : options.output;
  if (Cuts(options)) return BuildVolumeSet(options, tree, payload, stub, sink, layout, named, error, report);
  pack::Bytes encoded(sink->Size());
  if (!sink->Read(0, encoded.data(), encoded.size())) {
    *error = SinkFault("read");
    return false;
  }
  MzLayout info;
  pack::ReadMzHeader(stub, &info, &why);
  uint64_t end = static_cast<uint64_t>(info.payloadOffset) + encoded.size();
  if (end > kMaxHeaderEnd) {
    *error = Fault(named, "the payload is " + std::to_string(end - kMaxHeaderEnd) +
                                       " bytes too large for the MZ header, which ends at or before byte 1048560; "
                                       "--disk or --volume-size cuts the payload into volumes");
    return false;
  }
  pack::Bytes exe;
  if (!pack::WidenMzHeader(stub, encoded, &exe, &why)) {
    *error = Fault(named, why);
    return false;
  }
  if (exe.size() > kDosBoxMaxFileBytes) {
    *error = Fault(named, "the installer would be " + dosbox_limit::Fault(exe.size()) +
                              "; --disk or --volume-size cuts the payload into volumes");
    return false;
  }
  if (!CheckBuilt(exe, {}, payload, named, error)) return false;
  if (options.dryRun) {
    if (report) WriteDryRun(tree, payload, report);
    return true;
  }
  return WriteAtomically(options.output, exe, error);
}

}  // namespace vexapack
