#include "tools/vexapack/payload_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "pack/payload_writer.h"
#include "payload/payload.h"
#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "format/upper_case.h"
#include "payload/lzw_decoder.h"
#include "format/volume_format.h"
#include "tools/common/shown_text.h"
#include "tools/common/whole_file.h"
#include "tools/common/grouped_number.h"

namespace vexapack {
namespace {

std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Damage(Walked* w, size_t offset, const std::string& what) {
  w->damaged = true;
  w->damageOffset = offset;
  w->damage = what;
  return false;
}

std::string Hex(uint32_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 15];
  return s;
}

std::string Hex16(uint16_t v) { return "0x" + Hex(v, 4); }

std::string Stored(uint32_t stored, uint32_t computed) {
  return "stored " + Hex(stored, 8) + ", computed " + Hex(computed, 8);
}

void Fault(Walked* w, size_t offset, const std::string& what) { w->checksumFaults.push_back({offset, what}); }

// What a fault of the format's rules means, in the words of the walk's
// damage lines; limit is where the payload area ends.
std::string PayloadFaultText(PayloadFault fault, size_t limit, const Walked& w) {
  switch (fault) {
    case PayloadFault::kNone: break;
    case PayloadFault::kNotMz: return "not an MZ program";
    case PayloadFault::kRelocationsInside: return "the relocation table lies inside the fixed MZ header";
    case PayloadFault::kNoRoom:
      return "no installer payload: the payload area ends at " + std::to_string(limit) +
             ", before an install header fits";
    case PayloadFault::kBadMagic:
      return "no installer payload: bad magic words " + Hex16(w.magic1) + " " + Hex16(w.magic2) +
             " (an installer has " + Hex16(kMagic1) + " " + Hex16(kMagic2) + ")";
  }
  return "";
}

std::string RecordFaultText(RecordFault fault, const std::string& name, int32_t size, const std::string& path) {
  switch (fault) {
    case RecordFault::kNone: break;
    case RecordFault::kNameWithoutNul: return "the name has no NUL within its 13 bytes";
    case RecordFault::kNameNotDos: return "the name \"" + name + "\" is not an upper-case DOS 8.3 name";
    case RecordFault::kNegativeSize: return "the size of " + name + " is negative";
    case RecordFault::kFolderSize: return "the folder record's size " + std::to_string(size) + " is not 1 to 64";
    case RecordFault::kFolderPath:
      return "the folder path \"" + path + "\" is not a path of 8.3 names below the destination";
  }
  return "";
}

std::string AnnouncementFaultText(AnnouncementFault fault, uint32_t length, size_t limit) {
  switch (fault) {
    case AnnouncementFault::kNone: break;
    case AnnouncementFault::kTooShort:
      return "the announced payload length " + std::to_string(length) +
             " leaves no room for the header and a terminator";
    case AnnouncementFault::kPastArea:
      return "the announced payload length " + std::to_string(length) +
             " runs past the end of the payload area at " + std::to_string(limit);
  }
  return "";
}

// The MZ fields that place the payload, and the install header. limit is
// where the payload area ends.
bool ReadHeaders(const Bytes& exe, size_t* limit, Walked* w) {
  MzLayout mz{};
  PayloadFault fault = FindPayload(exe.data(), static_cast<uint32_t>(exe.size()), &mz);
  w->relocationCount = mz.relocationCount;
  w->headerBytes = mz.headerBytes;
  w->payloadOffset = mz.payloadOffset;
  *limit = PayloadAreaEnd(mz, static_cast<uint32_t>(exe.size()));
  size_t at = w->payloadOffset;
  const uint8_t* p = exe.data();
  if (fault == PayloadFault::kBadMagic) {
    w->magic1 = Le16(p + at + kHeaderMagic1);
    w->magic2 = Le16(p + at + kHeaderMagic2);
  }
  if (fault == PayloadFault::kNotMz) return Damage(w, 0, PayloadFaultText(fault, *limit, *w));
  if (fault == PayloadFault::kRelocationsInside)
    return Damage(w, kMzRelocationOffset, PayloadFaultText(fault, *limit, *w));
  if (fault != PayloadFault::kNone) return Damage(w, at, PayloadFaultText(fault, *limit, *w));
  InstallHeader header;
  ReadInstallHeader(p + at, &header);
  w->magic1 = header.magic1;
  w->magic2 = header.magic2;
  w->requiredKb = header.requiredKb;
  const uint8_t* dir = p + at + kHeaderDefaultDir;
  const uint8_t* nul = std::find(dir, dir + kDefaultDirSize, 0);
  if (nul == dir + kDefaultDirSize)
    return Damage(w, at + kHeaderDefaultDir, "the default directory has no NUL within its 80 bytes");
  w->defaultDir.assign(dir, nul);
  w->announced = ReadAnnouncement(p + at, &w->announcedLength);
  if (CheckPlainTail(p + at) != AnnouncementFault::kNone)
    Fault(w, at + kHeaderAnnouncement,
          "the checksum announcement is damaged: header bytes 80-87 hold neither \"VXC1\" and a length nor NUL");
  VolumeSet set;
  if (w->announced && ReadSetAnnouncement(p + at, &set)) {
    if (!SetIsPlausible(set))
      return Damage(w, at + kSetAnnouncement, "the volume set's announcement is malformed (" +
                                                  std::to_string(set.volumes) + " volumes on " +
                                                  std::to_string(set.disks) + " disks, volume 1 of " +
                                                  std::to_string(set.firstBytes) + " bytes)");
    if (set.firstBytes > *limit - at)
      return Damage(w, at + kSetFirstVolumeBytes, "volume 1 announces " + std::to_string(set.firstBytes) +
                                                      " payload bytes; its payload area ends at " +
                                                      std::to_string(*limit));
    w->isSet = true;
    w->setIdentity = set.identity;
    w->setVolumes = set.volumes;
    w->setDisks = set.disks;
    w->setBaseName = set.baseName;
    w->volumes.push_back(WalkedVolume{"", 1, 1, at, at, set.firstBytes});
    *limit = at + set.firstBytes;
  }
  return true;
}

// The fault of a further volume that does not belong where it stands, or
// "" when it does (its CRC-32 aside, checked by the caller).
std::string VolumeMismatch(const Walked& w, uint16_t number, const VolumeInput& in, VolumeHeader* h) {
  if (!in.found) return "missing: volume " + std::to_string(number) + " of " + std::to_string(w.setVolumes) +
                        (in.why.empty() ? "" : " (" + in.why + ")");
  if (in.bytes.size() < kVolumeHeaderSize || !ReadVolumeHeader(in.bytes.data(), h))
    return "is not a volume of an installer (no volume header)";
  if (h->identity != w.setIdentity)
    return "belongs to another set or version (identity " + Hex(h->identity, 8) + "; volume 1's is " +
           Hex(w.setIdentity, 8) + ")";
  if (h->number != number)
    return "is volume " + std::to_string(h->number) + ", not volume " + std::to_string(number) + " of the set";
  if (h->bytes != in.bytes.size() - kVolumeHeaderSize)
    return "holds " + std::to_string(in.bytes.size() - kVolumeHeaderSize) +
           " payload bytes behind its header, which says " + std::to_string(h->bytes);
  return "";
}

// Appends the further volumes' payload to joined while each belongs there;
// the first that does not ends the stream, which the walk then finds cut
// short.
void JoinVolumes(const std::vector<VolumeInput>& further, Walked* w, Bytes* joined) {
  static const VolumeInput kMissing;
  for (uint16_t number = 2; number <= w->setVolumes; ++number) {
    size_t i = number - 2u;
    const VolumeInput& in = i < further.size() ? further[i] : kMissing;
    std::string name = in.file.empty() ? "volume " + std::to_string(number) : in.file;
    VolumeHeader h = {};
    std::string fault = VolumeMismatch(*w, number, in, &h);
    if (!fault.empty()) {
      w->volumeFaults.push_back(name + ": " + fault);
      return;
    }
    uint32_t crc = pack::Crc32Of(in.bytes.data() + kVolumeHeaderSize, h.bytes);
    if (crc != h.crc)
      w->volumeFaults.push_back(name + ": offset " + std::to_string(kVolumeCrc) +
                                ": the volume's CRC-32 does not match: " + Stored(h.crc, crc));
    w->volumes.push_back(WalkedVolume{name, number, h.disk, joined->size(), kVolumeHeaderSize, h.bytes});
    joined->insert(joined->end(), in.bytes.begin() + kVolumeHeaderSize, in.bytes.end());
  }
}

void AppendChunk(void* context, const uint8_t* chunk, uint16_t count) {
  Bytes* out = static_cast<Bytes*>(context);
  out->insert(out->end(), chunk, chunk + count);
}

// Decodes the compressed data of a file of size bytes at offset, whose
// blocks must lie within the payload area that ends at limit. True with
// the file's bytes in out and *end behind its last block; false with *end
// on the block that does not decode.
bool DecodeFile(const uint8_t* area, size_t limit, size_t offset, int32_t size, Bytes* out, size_t* end) {
  out->clear();
  std::vector<uint8_t> chunk(kLzwChunkSize);
  uint32_t used = 0;
  int16_t result = DecodeFileAt(area + offset, static_cast<uint32_t>(limit - offset), size, chunk.data(),
                                AppendChunk, out, &used);
  *end = offset + used;
  return result == kLzwDone;
}

// A folder record at *at and its path. Returns 1, or -1 for damage.
int ReadFolderRecord(const Bytes& exe, size_t limit, size_t* at, const FileRecord& record, Walked* w) {
  size_t dataAt = *at + kFileRecordSize;
  if (CheckFolderSize(record.size) != RecordFault::kNone)
    return Damage(w, *at, RecordFaultText(RecordFault::kFolderSize, "", record.size, "")), -1;
  size_t n = static_cast<size_t>(record.size);
  if (n > limit - dataAt)
    return Damage(w, dataAt, "the folder record's path is cut short: the payload area ends at " +
                                 std::to_string(limit)), -1;
  std::string path(exe.begin() + dataAt, exe.begin() + dataAt + n);
  RecordFault fault = CheckFolderRecord(record.size, path.data());
  if (fault != RecordFault::kNone) return Damage(w, dataAt, RecordFaultText(fault, "", record.size, path)), -1;
  w->folders.push_back(WalkedFolder{*at, path == "\\" ? "" : path, w->files.size()});
  *at = dataAt + n;
  return 1;
}

// The record at *at, and its data. Returns 1 for a file, 0 for the
// terminator, -1 for damage.
int ReadRecord(const Bytes& exe, size_t limit, size_t* at, Walked* w) {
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
  RecordKind kind = ClassifyRecord(record);
  if (kind == RecordKind::kFolder) return ReadFolderRecord(exe, limit, at, record, w);
  if (kind == RecordKind::kTerminator) {
    w->terminatorOffset = *at;
    return 0;
  }
  WalkedFile f;
  f.recordOffset = *at;
  f.folder = w->folders.empty() ? "" : w->folders.back().path;
  f.size = record.size;
  const uint8_t* name = p + kRecordName;
  f.nameField.assign(name, name + kNameSize);
  f.kind = record.kind;
  f.time = record.time;
  f.date = record.date;
  f.dataOffset = *at + kFileRecordSize;
  const uint8_t* nul = std::find(name, name + kNameSize, 0);
  f.name.assign(name, nul);
  RecordFault fault = CheckFileRecord(record);
  if (fault == RecordFault::kNegativeSize) return Damage(w, *at, RecordFaultText(fault, f.name, f.size, "")), -1;
  // A name the installer refuses: it reads the data past, and so does the
  // walk.
  if (fault != RecordFault::kNone) {
    f.refused = true;
    Fault(w, *at + kRecordName, RecordFaultText(fault, f.name, f.size, "") + "; the installer fails it");
  }
  size_t end = 0;
  // Stored data and compressed blocks must lie within the payload area:
  // data that would run into the load image counts as cut short.
  if (IsStoredKind(f.kind)) {
    if (static_cast<size_t>(f.size) > limit - f.dataOffset)
      return Damage(w, f.dataOffset, "the data of " + f.name + " (" + std::to_string(f.size) +
                                         " bytes) is cut short: the payload area ends at " +
                                         std::to_string(limit)), -1;
    f.contents.assign(exe.begin() + f.dataOffset, exe.begin() + f.dataOffset + f.size);
    end = f.dataOffset + f.size;
  } else if (!DecodeFile(exe.data(), limit, f.dataOffset, f.size, &f.contents, &end)) {
    return Damage(w, end, "a compressed block of " + f.name +
                              " does not decode (malformed, or cut short by the end of the payload area at " +
                              std::to_string(limit) + ")"), -1;
  }
  f.dataBytes = end - f.dataOffset;
  *at = end;
  w->files.push_back(std::move(f));
  return 1;
}


// The terminator and the file table where the announced length places them.
// Fills table with the entries; false when there is no table to check.
bool CheckTerminator(const Bytes& exe, size_t limit, Walked* w, std::vector<uint32_t>* table) {
  size_t p = w->payloadOffset, length = w->announcedLength;
  AnnouncementFault fault =
      CheckAnnouncedLength(w->announcedLength, w->payloadOffset, static_cast<uint32_t>(limit));
  if (fault != AnnouncementFault::kNone) {
    Fault(w, p + kHeaderAnnouncedLength, AnnouncementFaultText(fault, w->announcedLength, limit));
    return false;
  }
  size_t t = p + length - kFileRecordSize;
  bool walkedToEnd = !w->damaged;
  if (walkedToEnd && w->terminatorOffset != t)
    Fault(w, w->terminatorOffset, "a record of size 0 ends the files before the announced terminator at " +
                                      std::to_string(t));
  FileRecord last;
  ReadFileRecordFields(exe.data() + t, &last);
  if (ClassifyRecord(last) != RecordKind::kTerminator) {
    Fault(w, t, "no terminator where the announced length places it");
    return false;
  }
  uint32_t payloadCrc = pack::Crc32Of(exe.data() + p, t - p);
  if (payloadCrc != Le32(exe.data() + t + kTerminatorPayloadCrc))
    Fault(w, t + kTerminatorPayloadCrc,
          "the payload's CRC-32 does not match: " + Stored(Le32(exe.data() + t + kTerminatorPayloadCrc), payloadCrc));
  w->tableCount = Le16(exe.data() + t + kTerminatorFileCount);
  w->tableOffset = p + length;
  size_t tableBytes = size_t{w->tableCount} * kFileTableEntrySize;
  if (tableBytes > limit - w->tableOffset) {
    Fault(w, w->tableOffset, "the file table of " + std::to_string(w->tableCount) +
                                 " entries is cut short: the payload area ends at " + std::to_string(limit));
    return false;
  }
  uint32_t tableCrc = pack::Crc32Of(exe.data() + w->tableOffset, tableBytes);
  if (tableCrc != Le32(exe.data() + t + kTerminatorTableCrc))
    Fault(w, t + kTerminatorTableCrc,
          "the file table's CRC-32 does not match: " + Stored(Le32(exe.data() + t + kTerminatorTableCrc), tableCrc));
  if (walkedToEnd && w->terminatorOffset == t && w->tableCount != w->files.size())
    Fault(w, t + kTerminatorFileCount, "the terminator counts " + std::to_string(w->tableCount) +
                                             " file records; the payload holds " + std::to_string(w->files.size()));
  for (size_t i = 0; i < w->tableCount; ++i)
    table->push_back(Le32(exe.data() + w->tableOffset + kFileTableEntrySize * i));
  return true;
}

// Checks everything the checksum extension carries; each mismatch is one
// fault, sorted by offset.
void CheckChecksums(const Bytes& exe, size_t limit, Walked* w) {
  if (!w->announced) return;
  std::vector<uint32_t> table;
  // Without a table no file can be checked; the fault that hid the table
  // says so once.
  bool haveTable = CheckTerminator(exe, limit, w, &table);
  for (size_t i = 0; i < w->files.size(); ++i) {
    WalkedFile& f = w->files[i];
    f.crc = pack::Crc32Of(f.contents.data(), f.contents.size());
    f.haveTableCrc = i < table.size();
    if (f.haveTableCrc) f.tableCrc = table[i];
    f.verified = f.haveTableCrc && f.crc == f.tableCrc;
    if (!haveTable) continue;
    if (!f.haveTableCrc)
      Fault(w, f.recordOffset, f.name + " has no entry in the file table");
    else if (!f.verified)
      Fault(w, f.recordOffset, f.name + " does not match its CRC-32: " + Stored(f.tableCrc, f.crc));
  }
  bool reachedEnd = !w->damaged && w->terminatorOffset + kFileRecordSize == w->payloadOffset + w->announcedLength;
  if (w->files.size() < table.size() && !reachedEnd)
    Fault(w, w->damaged ? w->damageOffset : w->terminatorOffset,
          std::to_string(table.size() - w->files.size()) + " of the " + grouped_number::Counted(table.size(), "file") +
              " in the file table " + (table.size() - w->files.size() == 1 ? "was" : "were") + " not reached");
  std::stable_sort(w->checksumFaults.begin(), w->checksumFaults.end(),
                   [](const ChecksumFault& a, const ChecksumFault& b) { return a.offset < b.offset; });
}

}  // namespace

// A second record of a path already installed: the installer fails it and
// keeps the first. DOS paths do not tell case apart.
void FindDuplicates(Walked* w) {
  std::set<std::string> seen;
  for (WalkedFile& f : w->files) {
    if (f.refused) continue;
    std::string path = DosPathOf(f);
    for (char& c : path) c = UpperCase(c);
    if (seen.insert(path).second) continue;
    f.refused = true;
    Fault(w, f.recordOffset, DosPathOf(f) + " has the path of an earlier record; the installer fails it");
  }
}

Walked WalkInstaller(const Bytes& exe, const std::vector<VolumeInput>& further, progress::ProgressLine* progress) {
  Walked w;
  int32_t block = FindProductBlock(exe.data(), static_cast<uint32_t>(exe.size()), 0);
  w.hasTexts = block >= 0;
  if (w.hasTexts) std::memcpy(&w.texts, &exe[static_cast<size_t>(block)], kProductTextsSize);
  size_t limit = 0;
  if (!ReadHeaders(exe, &limit, &w)) return w;
  // A set is walked as one stream: volume 1's part, then each further
  // volume's payload.
  Bytes joined;
  if (w.isSet) {
    joined.assign(exe.begin(), exe.begin() + limit);
    JoinVolumes(further, &w, &joined);
    limit = joined.size();
  }
  const Bytes& stream = w.isSet ? joined : exe;
  size_t at = w.payloadOffset + kInstallHeaderSize;
  int kind;
  for (size_t from = at, files = 0; (kind = ReadRecord(stream, limit, &at, &w)) == 1; from = at) {
    if (progress) progress->Advance(static_cast<int64_t>(w.files.size() - files), static_cast<int64_t>(at - from));
    files = w.files.size();
  }
  if (progress) progress->Finish();
  FindDuplicates(&w);
  CheckChecksums(stream, limit, &w);
  std::stable_sort(w.checksumFaults.begin(), w.checksumFaults.end(),
                   [](const ChecksumFault& a, const ChecksumFault& b) { return a.offset < b.offset; });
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
  return whole_file::Read(path, exe, error);
}

namespace {

// "FILE: offset N" for an offset of the walk: in a set, the volume whose
// bytes hold it (the end of the stream counts to the last volume).
std::string Located(const std::string& path, const Walked& walked, size_t offset) {
  for (size_t i = walked.volumes.size(); i-- > 1;) {
    const WalkedVolume& v = walked.volumes[i];
    if (offset >= v.joinedStart)
      return v.file + ": offset " + std::to_string(offset - v.joinedStart + v.fileStart);
  }
  return path + ": offset " + std::to_string(offset);
}

}  // namespace

std::string DamageLine(const std::string& path, const Walked& walked) {
  return shown_text::Shown(Located(path, walked, walked.damageOffset) + ": " + walked.damage);
}

std::vector<std::string> FaultLines(const std::string& path, const Walked& walked) {
  std::vector<std::string> lines;
  for (const std::string& fault : walked.volumeFaults) lines.push_back(shown_text::Shown(fault));
  if (walked.damaged) lines.push_back(DamageLine(path, walked));
  for (const ChecksumFault& f : walked.checksumFaults)
    lines.push_back(shown_text::Shown(Located(path, walked, f.offset) + ": " + f.what));
  return lines;
}

std::vector<VolumeInput> ReadFurtherVolumes(const std::string& path, const Bytes& exe, const std::string& dir) {
  std::vector<VolumeInput> volumes;
  Walked w;
  size_t limit = 0;
  if (!ReadHeaders(exe, &limit, &w) || !w.isSet) return volumes;
  std::filesystem::path folder = dir.empty() ? std::filesystem::path(path).parent_path() : std::filesystem::path(dir);
  for (uint16_t number = 2; number <= w.setVolumes; ++number) {
    char name[16];
    VolumeFileName(w.setBaseName.c_str(), number, name);
    VolumeInput in;
    std::filesystem::path file = folder / name;
    std::error_code ec;
    // As DOS finds it: the name in any case.
    if (!std::filesystem::exists(file, ec))
      for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
        if (UpperCased(entry.path().filename().string()) == name) file = entry.path();
    in.file = file.string();
    std::string error;
    in.found = std::filesystem::exists(file, ec) && ReadInstallerFile(in.file, &in.bytes, &error);
    if (!in.found && std::filesystem::exists(file, ec)) in.why = error.substr(error.rfind(": ") + 2);
    volumes.push_back(std::move(in));
  }
  return volumes;
}

bool WalkInstallerFile(const std::string& path, Walked* walked, std::FILE* err, const std::string& volumesDir,
                       const WalkProgress& progress) {
  Bytes exe;
  std::string error;
  if (!ReadInstallerFile(path, &exe, &error)) {
    std::fprintf(err, "%s\n", shown_text::Shown(error).c_str());
    return false;
  }
  std::vector<VolumeInput> further = ReadFurtherVolumes(path, exe, volumesDir);
  int64_t bytes = static_cast<int64_t>(exe.size());
  for (const VolumeInput& v : further) bytes += static_cast<int64_t>(v.bytes.size());
  progress::ProgressLine line(stderr, progress.verb && progress::Wanted(stderr, progress.quiet),
                              progress.verb ? progress.verb : "", 0, bytes);
  *walked = WalkInstaller(exe, further, &line);
  if (walked->isSet) walked->volumes.front().file = path;
  return true;
}

}  // namespace vexapack
