#include "tools/vexapack/build_installer.h"

#include "installer/destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "pack/lzw_encoder.h"
#include "pack/mz_header.h"
#include "pack/payload_writer.h"
#include "payload/payload_format.h"
#include "platform/host/local_time.h"
#include "platform/upper_case.h"
#include "installer/path_chars.h"
#include "tools/common/data_files.h"
#include "tools/vexapack/dos_name.h"
#include "tools/vexapack/dosbox_limit.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {
namespace {

namespace fs = std::filesystem;

const char kStubName[] = "VEXASTUB.EXE";

enum { kClusterBytes = 4096 };

struct Input {
  std::string path;     // on the host
  std::string dosName;  // in the payload
};

std::string Fault(const std::string& file, const std::string& what) { return file + ": " + what; }
std::string SystemFault(const std::string& file, const std::string& what) {
  return Fault(file, what + ": " + std::strerror(errno));
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.substr(p.rfind('/') + 1);
}

bool AddFile(const std::string& path, std::vector<Input>* files, std::string* error) {
  Input in{path, ""};
  std::string why;
  if (!DosFileName(BaseName(path), &in.dosName, &why)) {
    *error = Fault(path, why);
    return false;
  }
  files->push_back(in);
  return true;
}

// The entries of a flat folder, in the order of their DOS names.
bool AddFolder(const std::string& dir, std::vector<Input>* files, std::string* error) {
  std::error_code ec;
  std::vector<std::pair<std::string, std::string>> names;  // upper-cased, as on the host
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = UpperCase(c);
    names.push_back({upper, name});
  }
  if (ec) {
    *error = Fault(dir, "cannot be read: " + ec.message());
    return false;
  }
  if (names.empty()) {
    *error = Fault(dir, "holds no files");
    return false;
  }
  std::sort(names.begin(), names.end());
  std::string prefix = dir.back() == '/' ? dir : dir + "/";
  for (const auto& name : names) {
    std::string path = prefix + name.second;
    fs::file_status st = fs::status(path, ec);
    if (ec) {
      *error = Fault(path, "cannot be read: " + ec.message());
      return false;
    }
    if (fs::is_directory(st)) {
      *error = Fault(path, "is a subfolder; an installer holds one flat folder of files");
      return false;
    }
    if (!AddFile(path, files, error)) return false;
  }
  return true;
}

// The installer must not land among the files it packs: the next build
// would pack the last installer.
bool OutputAmongInputs(const std::string& output, const std::string& input, bool folder) {
  fs::path target = folder ? fs::path(output).parent_path() : fs::path(output);
  if (target.empty()) target = ".";
  std::error_code ec;
  return fs::equivalent(target, input, ec);
}

bool CollectInputs(const std::vector<std::string>& inputs, const std::string& output, std::vector<Input>* files,
                   std::string* error) {
  for (const std::string& path : inputs) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec) {
      *error = Fault(path, "cannot be read: " + ec.message());
      return false;
    }
    bool folder = fs::is_directory(st);
    if (OutputAmongInputs(output, path, folder)) {
      *error = Fault(output, "would be written among the files it packs (" + path + ")");
      return false;
    }
    if (!(folder ? AddFolder(path, files, error) : AddFile(path, files, error))) return false;
  }
  std::map<std::string, std::string> seen;
  for (const Input& in : *files) {
    auto it = seen.find(in.dosName);
    if (it != seen.end()) {
      *error = Fault(in.path, "has the same DOS name " + in.dosName + " as " + it->second);
      return false;
    }
    seen[in.dosName] = in.path;
  }
  if (files->empty()) {
    *error = "vexapack: no files to put into the installer";
    return false;
  }
  return true;
}

// The checks are on the opened descriptor, so they hold for the bytes read.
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

// Loads the files and settles each one's packing. The data as written
// only grows as files come in, so the file that takes it past the MZ
// header's limit is named at once, before the rest is read.
bool LoadFiles(const std::vector<Input>& inputs, const BuildOptions& options, pack::Payload* payload,
               std::string* error) {
  Packing packing = options.packing;
  int64_t written = 0;
  for (const Input& in : inputs) {
    pack::PayloadFile file;
    std::time_t mtime;
    if (!ReadWhole(in.path, &file.data, &mtime, error)) return false;
    if (file.data.empty()) {
      *error = Fault(in.path, "is empty; an installer cannot carry an empty file");
      return false;
    }
    file.name = in.dosName;
    DosStamp stamp = FileStamp(options, mtime);
    file.time = stamp.time;
    file.date = stamp.date;
    file.effort = options.effort;
    // Each file is compressed once: the writer takes the blocks made here.
    if (packing != Packing::kStore) file.packed = pack::LzwEncodeFile(file.data, options.effort);
    file.compress =
        packing == Packing::kCompress || (packing == Packing::kSmaller && file.packed.size() < file.data.size());
    if (!file.compress) file.packed.clear();
    written += static_cast<int64_t>(file.compress ? file.packed.size() : file.data.size());
    if (written > static_cast<int64_t>(pack::kMaxHeaderBytes)) {
      *error = Fault(in.path, "takes the files as written to " + std::to_string(written) +
                                  " bytes, past the " + std::to_string(kMaxHeaderEnd) +
                                  " that an installer's MZ header can carry");
      return false;
    }
    payload->files.push_back(std::move(file));
  }
  return true;
}

int32_t ClusterKb(const pack::Payload& payload) {
  int64_t kb = 0;
  for (const pack::PayloadFile& f : payload.files)
    kb += (static_cast<int64_t>(f.data.size()) + kClusterBytes - 1) / kClusterBytes * (kClusterBytes / 1024);
  return static_cast<int32_t>(kb);
}

bool LoadStub(const std::string& path, pack::Bytes* stub, std::string* error) {
  std::time_t ignored;
  if (!ReadWhole(path, stub, &ignored, error)) return false;
  pack::MzInfo info;
  std::string why;
  if (!pack::ReadMzHeader(*stub, &info, &why)) {
    *error = Fault(path, "cannot be the installer's stub: " + why);
    return false;
  }
  if (pack::CarriesPayload(*stub, info)) {
    *error = Fault(path, "already carries an install payload; give the stub without one");
    return false;
  }
  return true;
}

// Reads the installer back as the installer would and compares every file.
bool CheckBuilt(const pack::Bytes& exe, const pack::Payload& payload, const std::string& output,
                std::string* error) {
  Walked walked = WalkInstaller(exe);
  bool same = walked.Sound() && walked.announced == payload.checksums && walked.files.size() == payload.files.size();
  for (size_t i = 0; same && i < payload.files.size(); ++i)
    same = walked.files[i].contents == payload.files[i].data;
  if (same) return true;
  std::string what = walked.damaged                  ? walked.damage
                     : !walked.checksumFaults.empty() ? walked.checksumFaults.front().what
                                                      : "a file does not read back as it went in";
  if (walked.damaged && walked.files.size() < payload.files.size() &&
      payload.files[walked.files.size()].compress)
    what += " (the LZW encoder's output; --store packs without it)";
  *error = Fault(output, "the new installer fails its check, nothing written: " + what);
  return false;
}

bool WriteAtomically(const std::string& output, const pack::Bytes& exe, std::string* error) {
  std::string temp = output + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *error = SystemFault(output, "cannot be written");
    return false;
  }
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (size_t at = 0; ok && at < exe.size();) {
    ssize_t n = write(fd, exe.data() + at, exe.size() - at);
    ok = n > 0;
    if (ok) at += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), output.c_str()) == 0) return true;
  *error = SystemFault(output, "cannot be written");
  unlink(temp.c_str());
  return false;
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
  if (upper.size() > kDefaultDirMax) {
    *why = "is " + std::to_string(upper.size()) + " characters long; the installer's field holds " +
           std::to_string(kDefaultDirMax);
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

bool BuildInstaller(const BuildOptions& options, std::string* error) {
  std::string defaultDir, why;
  if (!CheckDefaultDir(options.defaultDir, &defaultDir, &why)) {
    *error = "--default-dir " + options.defaultDir + ": " + why;
    return false;
  }
  std::vector<Input> inputs;
  if (!CollectInputs(options.inputs, options.output, &inputs, error)) return false;
  pack::Payload payload;
  payload.defaultDir = defaultDir;
  payload.checksums = options.checksums;
  if (!LoadFiles(inputs, options, &payload, error)) return false;
  payload.requiredKb = options.requiredKb >= 0 ? static_cast<int32_t>(options.requiredKb) : ClusterKb(payload);
  std::string stubPath = options.stub.empty() ? DefaultStubPath() : options.stub;
  if (stubPath.empty()) {
    *error = Fault(kStubName, "the DOS stub is in neither " + data_files::Places() +
                                  " (not built or not installed); name an MZ program with --stub");
    return false;
  }
  pack::Bytes stub;
  if (!LoadStub(stubPath, &stub, error)) return false;
  pack::Bytes encoded = pack::EncodePayload(payload);
  pack::MzInfo info;
  pack::ReadMzHeader(stub, &info, &why);
  uint64_t end = static_cast<uint64_t>(info.payloadOffset) + encoded.size();
  if (end > pack::kMaxHeaderBytes) {
    *error = Fault(options.output, "the payload is " + std::to_string(end - pack::kMaxHeaderBytes) +
                                       " bytes too large for the MZ header, which ends at or before byte 1048560");
    return false;
  }
  pack::Bytes exe;
  if (!pack::WidenMzHeader(stub, encoded, &exe, &why)) {
    *error = Fault(options.output, why);
    return false;
  }
  if (exe.size() > kDosBoxMaxFileBytes) {
    *error = Fault(options.output, "the installer would be " + DosboxLimitFault(exe.size()));
    return false;
  }
  return CheckBuilt(exe, payload, options.output, error) && WriteAtomically(options.output, exe, error);
}

}  // namespace vexapack
