#include "tools/vexapack/payload_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "payload/payload.h"
#include "payload/payload_format.h"
#include "tools/vexapack/host_decoder.h"

namespace vexapack {
namespace {

bool Damage(Walked* w, size_t offset, const std::string& what) {
  w->damaged = true;
  w->damageOffset = offset;
  w->damage = what;
  return false;
}

std::string Hex16(uint16_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 15];
  return s;
}

// The MZ fields that place the payload, and the install header. limit is
// where the payload area ends.
bool ReadHeaders(const Bytes& exe, size_t* limit, Walked* w) {
  if (exe.size() < kMzHeaderSize || !IsMzSignature(exe.data())) return Damage(w, 0, "not an MZ program");
  const uint8_t* p = exe.data();
  MzLayout mz = ReadMzLayout(p);
  w->relocationCount = mz.relocationCount;
  w->headerBytes = mz.headerBytes;
  w->payloadOffset = mz.payloadOffset;
  *limit = std::min<size_t>(w->headerBytes, exe.size());
  size_t at = w->payloadOffset;
  if (at < kMzHeaderSize)
    return Damage(w, kMzRelocationOffset, "the relocation table lies inside the fixed MZ header");
  if (at + kInstallHeaderSize > *limit)
    return Damage(w, at, "no installer payload: the payload area ends at " + std::to_string(*limit) +
                             ", before an install header fits");
  InstallHeader header;
  ReadInstallHeader(p + at, &header);
  w->magic1 = header.magic1;
  w->magic2 = header.magic2;
  if (w->magic1 != kMagic1 || w->magic2 != kMagic2)
    return Damage(w, at, "no installer payload: bad magic words " + Hex16(w->magic1) + " " + Hex16(w->magic2) +
                             " (an installer has " + Hex16(kMagic1) + " " + Hex16(kMagic2) + ")");
  w->requiredKb = header.requiredKb;
  const uint8_t* dir = p + at + kHeaderDefaultDir;
  const uint8_t* nul = std::find(dir, dir + kDefaultDirSize, 0);
  if (nul == dir + kDefaultDirSize)
    return Damage(w, at + kHeaderDefaultDir, "the default directory has no NUL within its 80 bytes");
  w->defaultDir.assign(dir, nul);
  return true;
}

// The record at *at, and its data. Returns 1 for a file, 0 for the
// terminator, -1 for damage.
int ReadRecord(const Bytes& exe, size_t limit, size_t* at, HostDecoder* decoder, Walked* w) {
  size_t left = limit - *at;
  if (left < kFileRecordSize) {
    bool zeros = std::all_of(exe.begin() + *at, exe.begin() + limit, [](uint8_t b) { return b == 0; });
    Damage(w, *at, zeros ? "missing terminator: the payload area ends at " + std::to_string(limit)
                         : "the record is cut short: the payload area ends at " + std::to_string(limit));
    return -1;
  }
  const uint8_t* p = exe.data() + *at;
  FileRecord record;
  ReadFileRecordFields(p, &record);
  WalkedFile f;
  f.recordOffset = *at;
  f.size = record.size;
  if (f.size == 0) {
    w->terminatorOffset = *at;
    return 0;
  }
  const uint8_t* name = p + kRecordName;
  f.nameField.assign(name, name + kNameSize);
  f.flag = record.compressed;
  f.time = record.time;
  f.date = record.date;
  f.dataOffset = *at + kFileRecordSize;
  const uint8_t* nul = std::find(name, name + kNameSize, 0);
  f.name.assign(name, nul);
  size_t nameAt = *at + kRecordName;
  if (nul == name + kNameSize) return Damage(w, nameAt, "the name has no NUL within its 13 bytes"), -1;
  if (!IsPlainFileName(record.name))
    return Damage(w, nameAt, "the name \"" + f.name + "\" is not a plain file name"), -1;
  if (f.size < 0) return Damage(w, *at, "the size of " + f.name + " is negative"), -1;
  size_t end = 0;
  if (IsStoredKind(f.flag)) {
    if (static_cast<size_t>(f.size) > limit - f.dataOffset)
      return Damage(w, f.dataOffset, "the data of " + f.name + " (" + std::to_string(f.size) +
                                         " bytes) is cut short: the payload area ends at " +
                                         std::to_string(limit)), -1;
    f.contents.assign(exe.begin() + f.dataOffset, exe.begin() + f.dataOffset + f.size);
    end = f.dataOffset + f.size;
  } else if (!decoder->Decode(f.dataOffset, f.size, &f.contents, &end)) {
    return Damage(w, end, "a compressed block of " + f.name +
                              " does not decode (malformed, or cut short by the end of the payload area at " +
                              std::to_string(limit) + ")"), -1;
  }
  f.dataBytes = end - f.dataOffset;
  *at = end;
  w->files.push_back(std::move(f));
  return 1;
}

}  // namespace

Walked WalkInstaller(const Bytes& exe) {
  Walked w;
  size_t limit = 0;
  if (!ReadHeaders(exe, &limit, &w)) return w;
  // The decoder sees only the payload area, so that a block that would run
  // into the load image counts as cut short.
  HostDecoder decoder(Bytes(exe.begin(), exe.begin() + limit));
  std::string why;
  if (!decoder.Ready(&why)) {
    Damage(&w, 0, why);
    return w;
  }
  size_t at = w.payloadOffset + kInstallHeaderSize;
  int kind;
  while ((kind = ReadRecord(exe, limit, &at, &decoder, &w)) == 1) {
  }
  if (kind < 0) return w;
  if (exe.size() < w.headerBytes) {
    Damage(&w, exe.size(), "the file ends inside the MZ header, which runs to " + std::to_string(w.headerBytes));
    return w;
  }
  size_t imageEnd = ReadMzLayout(exe.data()).imageEnd;
  if (imageEnd > exe.size())
    Damage(&w, exe.size(), "the load image is cut short: the MZ header says the program runs to " +
                               std::to_string(imageEnd));
  return w;
}

bool ReadInstallerFile(const std::string& path, Bytes* exe, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  struct stat st;
  bool ok = fd >= 0 && fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    close(fd);
    *error = path + ": is not a regular file";
    return false;
  }
  exe->clear();
  uint8_t buf[65536];
  ssize_t n = 0;
  while (ok && (n = read(fd, buf, sizeof buf)) > 0) exe->insert(exe->end(), buf, buf + n);
  if (!ok || n < 0) *error = path + ": cannot be read: " + std::strerror(errno);
  if (fd >= 0) close(fd);
  return ok && n >= 0;
}

std::string DamageLine(const std::string& path, const Walked& walked) {
  return path + ": offset " + std::to_string(walked.damageOffset) + ": " + walked.damage;
}

bool WalkInstallerFile(const std::string& path, Walked* walked, std::FILE* err) {
  Bytes exe;
  std::string error;
  if (!ReadInstallerFile(path, &exe, &error)) {
    std::fprintf(err, "%s\n", error.c_str());
    return false;
  }
  *walked = WalkInstaller(exe);
  return true;
}

}  // namespace vexapack
