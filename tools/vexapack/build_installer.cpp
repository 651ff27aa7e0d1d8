#include "tools/vexapack/build_installer.h"

#include "installer/destination.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "pack/lzw_encoder.h"
#include "pack/mz_header.h"
#include "pack/payload_writer.h"
#include "payload/payload_format.h"
#include "platform/host/local_time.h"
#include "platform/upper_case.h"
#include "screen/path_chars.h"
#include "tools/vexapack/dos_name.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {
namespace {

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
  DIR* d = opendir(dir.c_str());
  if (!d) {
    *error = SystemFault(dir, "cannot be read");
    return false;
  }
  std::vector<std::pair<std::string, std::string>> names;  // upper-cased, as on the host
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string upper = name;
    for (char& c : upper) c = UpperCase(c);
    names.push_back({upper, name});
  }
  closedir(d);
  if (names.empty()) {
    *error = Fault(dir, "holds no files");
    return false;
  }
  std::sort(names.begin(), names.end());
  std::string prefix = dir.back() == '/' ? dir : dir + "/";
  for (const auto& name : names) {
    std::string path = prefix + name.second;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *error = SystemFault(path, "cannot be read");
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      *error = Fault(path, "is a subfolder; an installer holds one flat folder of files");
      return false;
    }
    if (!AddFile(path, files, error)) return false;
  }
  return true;
}

// The installer must not land among the files it packs: the next build
// would pack the last installer.
bool OutputAmongInputs(const std::string& output, const struct stat& st) {
  std::string outDir = output.find('/') == std::string::npos ? "." : output.substr(0, output.rfind('/') + 1);
  struct stat target;
  if (S_ISDIR(st.st_mode)) return stat(outDir.c_str(), &target) == 0 && target.st_dev == st.st_dev &&
                                  target.st_ino == st.st_ino;
  return stat(output.c_str(), &target) == 0 && target.st_dev == st.st_dev && target.st_ino == st.st_ino;
}

bool CollectInputs(const std::vector<std::string>& inputs, const std::string& output, std::vector<Input>* files,
                   std::string* error) {
  for (const std::string& path : inputs) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      *error = SystemFault(path, "cannot be read");
      return false;
    }
    if (OutputAmongInputs(output, st)) {
      *error = Fault(output, "would be written among the files it packs (" + path + ")");
      return false;
    }
    if (!(S_ISDIR(st.st_mode) ? AddFolder(path, files, error) : AddFile(path, files, error))) return false;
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

bool LoadFiles(const std::vector<Input>& inputs, Packing packing, pack::Payload* payload, int64_t* bytes,
               std::string* error) {
  *bytes = 0;
  for (const Input& in : inputs) {
    pack::PayloadFile file;
    std::time_t mtime;
    if (!ReadWhole(in.path, &file.data, &mtime, error)) return false;
    if (file.data.empty()) {
      *error = Fault(in.path, "is empty; an installer cannot carry an empty file");
      return false;
    }
    *bytes += static_cast<int64_t>(file.data.size());
    if (*bytes > static_cast<int64_t>(pack::kMaxHeaderBytes)) {
      *error = Fault(in.path, "makes the files larger than the 1 MB an installer can carry");
      return false;
    }
    file.name = in.dosName;
    DosStamp stamp = host::ToDosStamp(mtime);
    file.time = stamp.time;
    file.date = stamp.date;
    if (packing == Packing::kSmaller)
      file.compress = pack::LzwEncodeFile(file.data).size() < file.data.size();
    else
      file.compress = packing == Packing::kCompress;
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

std::string DefaultStubPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    self[n] = '\0';
    std::string path = self;
    dir = path.substr(0, path.rfind('/'));
  }
  return dir + "/dos/VEXASTUB.EXE";
}

bool CheckDefaultDir(const std::string& dir, std::string* why) {
  // The installer's own validation decides; the rules are spelled out first
  // so that the refusal says which one the path breaks.
  for (size_t i = 0; i < dir.size(); ++i) {
    char c = dir[i];
    if (c == '\0' || IsForbiddenPathChar(static_cast<uint8_t>(c))) {
      *why = std::string("holds the character '") + c + "', which a destination may not hold";
      return false;
    }
    if (c == '\\' && i + 1 < dir.size() && dir[i + 1] == '\\') {
      *why = "holds two backslashes in a row";
      return false;
    }
    if (c == ':' && i != 1) {
      *why = "holds a colon that does not follow a drive letter";
      return false;
    }
  }
  if (dir.size() >= 2 && dir[1] == ':' && !std::isalpha(static_cast<unsigned char>(dir[0]))) {
    *why = "names no drive letter before its colon";
    return false;
  }
  if (!IsWellFormedDestination(dir.c_str())) {
    *why = "is not a path the installer accepts";
    return false;
  }
  if (dir.size() > kDefaultDirMax) {
    *why = "is " + std::to_string(dir.size()) + " characters long; the installer's field holds 46";
    return false;
  }
  return true;
}

bool BuildInstaller(const BuildOptions& options, std::string* error) {
  std::string why;
  if (!CheckDefaultDir(options.defaultDir, &why)) {
    *error = "--default-dir " + options.defaultDir + ": " + why;
    return false;
  }
  std::vector<Input> inputs;
  if (!CollectInputs(options.inputs, options.output, &inputs, error)) return false;
  pack::Payload payload;
  payload.defaultDir = options.defaultDir;
  payload.checksums = options.checksums;
  int64_t bytes;
  if (!LoadFiles(inputs, options.packing, &payload, &bytes, error)) return false;
  payload.requiredKb = options.requiredKb >= 0 ? static_cast<int32_t>(options.requiredKb) : ClusterKb(payload);
  std::string stubPath = options.stub.empty() ? DefaultStubPath() : options.stub;
  if (options.stub.empty() && access(stubPath.c_str(), F_OK) != 0) {
    *error = Fault(stubPath, "the DOS stub is not built; name an MZ program with --stub");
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
  return CheckBuilt(exe, payload, options.output, error) && WriteAtomically(options.output, exe, error);
}

}  // namespace vexapack
