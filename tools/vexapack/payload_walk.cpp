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
#include <functional>
#include <future>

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
#include "tools/vexapack/joined_stream.h"

namespace vexapack {
namespace {

std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What a walk reads: volume 1's first bytes (through its install header
// when the file has them), its size, and the stream of the payload bytes.
struct Source {
  const uint8_t* head = nullptr;
  size_t headBytes = 0;
  size_t fileBytes = 0;
  JoinedStream stream;
  // Kept contents, or a sink for them (or neither).
  bool keep = false;
  FileSink* sink = nullptr;
  // The checksums over the stored bytes (each volume's, the payload's) are
  // computed on threads of their own while the walk decodes, when parallel.
  bool parallel = false;
  // (Deferred as well: where no thread can be had, the work runs when it
  // is asked for.)
  std::launch Launch() const {
    return parallel ? std::launch::async | std::launch::deferred : std::launch::deferred;
  }
};

// A CRC-32 of a part of the stream; error is the errno of a read that
// failed, or 0.
struct StreamCrc {
  uint32_t crc = 0;
  int error = 0;
};

StreamCrc CrcOfRange(JoinedStream* stream, size_t from, size_t to) {
  StreamCrc result;
  result.crc = stream->Crc32(from, to);
  if (stream->Failed()) result.error = errno;
  return result;
}

// Each further volume's CRC-32 against its header's.
struct VolumeCheck {
  std::string name;
  size_t start = 0;
  uint32_t bytes = 0, stored = 0;
};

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
    case AnnouncementFault::kDamagedTag:
      return "the checksum announcement is damaged: header bytes 80-87 hold neither \"VXC1\" and a length nor NUL";
  }
  return "";
}

std::string SetFaultText(SetFault fault, const VolumeSet& set, uint32_t length) {
  switch (fault) {
    case SetFault::kNone: break;
    case SetFault::kVolumeCount:
      return std::to_string(set.volumes) + " volumes (a set has 2 to " + std::to_string(kMaxVolumes) + ")";
    case SetFault::kDiskCount:
      return std::to_string(set.disks) + " disks for " + std::to_string(set.volumes) +
             " volumes (1 to the count of volumes)";
    case SetFault::kBaseName:
      return "the volumes' base name \"" + std::string(set.baseName) + "\" is not a DOS name of 1 to 8 characters";
    case SetFault::kFirstVolume:
      return "volume 1 of " + std::to_string(set.firstBytes) + " bytes holds less than the install header";
    case SetFault::kLength:
      return "the announced payload length " + std::to_string(length) + " is less than volume 1's " +
             std::to_string(set.firstBytes) + " bytes and one byte for each of " + std::to_string(set.volumes - 1) +
             " further volumes";
  }
  return "";
}

// The MZ fields that place the payload, and the install header. limit is
// where the payload area ends.
// head holds the file's first headBytes bytes of fileBytes: all of them,
// or at least those through the install header.
bool ReadHeaders(const uint8_t* head, size_t headBytes, size_t fileBytes, size_t* limit, Walked* w) {
  MzLayout mz{};
  // Whether the install header fits is the same question for the head as
  // for the file: the head ends behind it, or where the file ends.
  PayloadFault fault = FindPayload(head, static_cast<uint32_t>(headBytes), &mz);
  w->relocationCount = mz.relocationCount;
  w->headerBytes = mz.headerBytes;
  w->payloadOffset = mz.payloadOffset;
  *limit = PayloadAreaEnd(mz, static_cast<uint32_t>(fileBytes));
  size_t at = w->payloadOffset;
  const uint8_t* p = head;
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
  AnnouncementFault tail = CheckPlainTail(p + at);
  if (tail != AnnouncementFault::kNone) Fault(w, at + kHeaderAnnouncement, AnnouncementFaultText(tail, 0, 0));
  VolumeSet set;
  SetFault setFault;
  if (ReadVolumeSet(p + at, &set, &setFault)) {
    if (setFault != SetFault::kNone)
      return Damage(w, at + kSetAnnouncement, "the volume set's announcement is malformed: " +
                                                  SetFaultText(setFault, set, w->announcedLength));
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
size_t VolumeBytes(const VolumeInput& in) { return in.fd >= 0 ? in.fileBytes : in.bytes.size(); }

// The volume's first kVolumeHeaderSize bytes into header; false when it is
// shorter or they cannot be read.
bool ReadVolumeStart(const VolumeInput& in, uint8_t* header) {
  if (VolumeBytes(in) < kVolumeHeaderSize) return false;
  if (in.fd < 0) return std::memcpy(header, in.bytes.data(), kVolumeHeaderSize), true;
  return pread(in.fd, header, kVolumeHeaderSize, 0) == static_cast<ssize_t>(kVolumeHeaderSize);
}

std::string VolumeMismatch(const Walked& w, uint16_t number, const VolumeInput& in, VolumeHeader* h) {
  if (!in.found) return "missing: volume " + std::to_string(number) + " of " + std::to_string(w.setVolumes) +
                        (in.why.empty() ? "" : " (" + in.why + ")");
  uint8_t header[kVolumeHeaderSize];
  VolumeFault fault = ReadVolumeStart(in, header) ? CheckVolumeHeader(header, w.setIdentity, number, h)
                                                  : VolumeFault::kNoHeader;
  if (fault == VolumeFault::kNoHeader) return "is not a volume of an installer (no volume header)";
  if (fault == VolumeFault::kOtherSet)
    return "belongs to another set or version (identity " + Hex(h->identity, 8) + "; volume 1's is " +
           Hex(w.setIdentity, 8) + ")";
  if (fault == VolumeFault::kOtherVolume)
    return "is volume " + std::to_string(h->number) + ", not volume " + std::to_string(number) + " of the set";
  if (fault == VolumeFault::kEmpty) return "holds no payload byte (its header's count is 0)";
  if (h->bytes != VolumeBytes(in) - kVolumeHeaderSize)
    return "holds " + std::to_string(VolumeBytes(in) - kVolumeHeaderSize) +
           " payload bytes behind its header, which says " + std::to_string(h->bytes);
  return "";
}

// Appends the further volumes' payload to joined while each belongs there;
// the first that does not ends the stream, which the walk then finds cut
// short.
// Appends volume faults: each volume's CRC-32 that does not match, in
// order, then mismatch when it is not "".
std::future<void> CheckVolumeCrcs(Source* s, std::vector<VolumeCheck> checks, std::string mismatch, Walked* w) {
  return std::async(s->Launch(), [reader = s->stream.Reader(), checks = std::move(checks),
                                  mismatch = std::move(mismatch), w]() mutable {
    std::vector<std::string> faults;
    for (const VolumeCheck& c : checks) {
      StreamCrc crc = CrcOfRange(&reader, c.start, c.start + c.bytes);
      if (crc.error)
        faults.push_back(c.name + ": cannot be read: " + std::strerror(crc.error));
      else if (crc.crc != c.stored)
        faults.push_back(c.name + ": offset " + std::to_string(kVolumeCrc) +
                         ": the volume's CRC-32 does not match: " + Stored(c.stored, crc.crc));
    }
    if (!mismatch.empty()) faults.push_back(mismatch);
    // Volume faults come from here only: the walk's thread leaves them be.
    w->volumeFaults = std::move(faults);
  });
}

// Adds the further volumes to the stream while each belongs there; their
// CRC-32s are checked by the future returned.
std::future<void> JoinVolumes(const std::vector<VolumeInput>& further, Source* s, Walked* w) {
  static const VolumeInput kMissing;
  JoinedStream* joined = &s->stream;
  std::vector<VolumeCheck> checks;
  for (uint16_t number = 2; number <= w->setVolumes; ++number) {
    size_t i = number - 2u;
    const VolumeInput& in = i < further.size() ? further[i] : kMissing;
    std::string name = in.file.empty() ? "volume " + std::to_string(number) : in.file;
    VolumeHeader h = {};
    std::string fault = VolumeMismatch(*w, number, in, &h);
    if (!fault.empty()) return CheckVolumeCrcs(s, std::move(checks), name + ": " + fault, w);
    size_t start = joined->size();
    if (in.fd >= 0)
      joined->AddFile(in.fd, kVolumeHeaderSize, h.bytes);
    else
      joined->AddMemory(in.bytes.data() + kVolumeHeaderSize, h.bytes);
    checks.push_back(VolumeCheck{name, start, h.bytes, h.crc});
    w->volumes.push_back(WalkedVolume{name, number, h.disk, start, kVolumeHeaderSize, h.bytes});
  }
  return CheckVolumeCrcs(s, std::move(checks), "", w);
}

// The n bytes of the stream at at, or null after the damage "cannot be
// read" at at.
const uint8_t* StreamAt(Source* s, size_t at, size_t n, Walked* w) {
  const uint8_t* p = s->stream.At(at, n);
  if (!p) Damage(w, at, std::string("cannot be read: ") + std::strerror(errno));
  return p;
}

// A piece of a file's contents: into its CRC-32, and kept or handed on.
void TakeContents(Source* s, WalkedFile* f, const uint8_t* data, size_t n) {
  f->crc = pack::Crc32Of(f->crc, data, n);
  if (s->keep) f->contents.insert(f->contents.end(), data, data + n);
  if (s->sink) s->sink->Data(data, n);
}

// Decodes the compressed data of f, whose blocks must lie within the
// payload area that ends at limit, block by block. True with *end behind
// its last block; false with *end on the block that does not decode (or
// cannot be read, with the damage set).
bool DecodeFile(Source* s, size_t limit, WalkedFile* f, size_t* end, Walked* w) {
  std::vector<uint8_t> chunk(kLzwChunkSize);
  *end = f->dataOffset;
  for (int32_t remaining = f->size; remaining > 0;) {
    uint16_t count = LzwNextChunk(remaining);
    // No block takes more than kLzwMaxBlockBytes: a longer view decides
    // nothing else.
    size_t avail = std::min<size_t>(limit - *end, kLzwMaxBlockBytes);
    const uint8_t* in = avail ? StreamAt(s, *end, avail, w) : chunk.data();
    if (!in) return false;
    uint32_t used = 0;
    if (DecodeBlockAt(in, static_cast<uint32_t>(avail), chunk.data(), count, &used) != LzwResult::kDone) return false;
    TakeContents(s, f, chunk.data(), count);
    remaining -= count;
    *end += used;
  }
  return true;
}

// A folder record at *at and its path. Returns 1, or -1 for damage.
int ReadFolderRecord(Source* s, size_t limit, size_t* at, const FileRecord& record, Walked* w) {
  size_t dataAt = *at + kFileRecordSize;
  if (CheckFolderSize(record.size) != RecordFault::kNone)
    return Damage(w, *at, RecordFaultText(RecordFault::kFolderSize, "", record.size, "")), -1;
  size_t n = static_cast<size_t>(record.size);
  if (n > limit - dataAt)
    return Damage(w, dataAt, "the folder record's path is cut short: the payload area ends at " +
                                 std::to_string(limit)), -1;
  const uint8_t* bytes = StreamAt(s, dataAt, n, w);
  if (!bytes) return -1;
  std::string path(bytes, bytes + n);
  RecordFault fault = CheckFolderRecord(record.size, path.data());
  if (fault != RecordFault::kNone) return Damage(w, dataAt, RecordFaultText(fault, "", record.size, path)), -1;
  w->folders.push_back(WalkedFolder{*at, path == "\\" ? "" : path, w->files.size()});
  *at = dataAt + n;
  return 1;
}

// The record at *at, and its data. Returns 1 for a file, 0 for the
// terminator, -1 for damage.
int ReadRecord(Source* s, size_t limit, size_t* at, Walked* w) {
  size_t left = limit - *at;
  if (left < kFileRecordSize) {
    const uint8_t* rest = left ? StreamAt(s, *at, left, w) : nullptr;
    if (left && !rest) return -1;
    bool zeros = std::all_of(rest, rest + left, [](uint8_t b) { return b == 0; });
    Damage(w, *at, zeros ? "missing terminator: the payload area ends at " + std::to_string(limit)
                         : "the record is cut short: the payload area ends at " + std::to_string(limit));
    return -1;
  }
  const uint8_t* p = StreamAt(s, *at, kFileRecordSize, w);
  if (!p) return -1;
  FileRecord record;
  ReadFileRecordFields(p, &record);
  RecordKind kind = ClassifyRecord(record);
  if (kind == RecordKind::kFolder) return ReadFolderRecord(s, limit, at, record, w);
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
  size_t index = w->files.size();
  if (s->sink) s->sink->Begin(index, f);
  // Stored data and compressed blocks must lie within the payload area:
  // data that would run into the load image counts as cut short.
  if (IsStoredKind(f.kind)) {
    if (static_cast<size_t>(f.size) > limit - f.dataOffset)
      return Damage(w, f.dataOffset, "the data of " + f.name + " (" + std::to_string(f.size) +
                                         " bytes) is cut short: the payload area ends at " +
                                         std::to_string(limit)), -1;
    end = f.dataOffset + f.size;
    for (size_t from = f.dataOffset; from < end; from += JoinedStream::kWindowBytes) {
      size_t n = std::min(end - from, JoinedStream::kWindowBytes);
      const uint8_t* data = StreamAt(s, from, n, w);
      if (!data) return -1;
      TakeContents(s, &f, data, n);
    }
  } else if (!DecodeFile(s, limit, &f, &end, w)) {
    if (w->damaged) return -1;
    return Damage(w, end, "a compressed block of " + f.name +
                              " does not decode (malformed, or cut short by the end of the payload area at " +
                              std::to_string(limit) + ")"), -1;
  }
  f.dataBytes = end - f.dataOffset;
  *at = end;
  if (s->sink) s->sink->End(index, f);
  w->files.push_back(std::move(f));
  return 1;
}


// The terminator and the file table where the announced length places them.
// Fills table with the entries; false when there is no table to check.
bool CheckTerminator(Source* s, size_t limit, std::future<StreamCrc>* payloadCrcOf, Walked* w,
                     std::vector<uint32_t>* table) {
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
  uint8_t terminator[kFileRecordSize];
  const uint8_t* at = s->stream.At(t, kFileRecordSize);
  if (!at) {
    Fault(w, t, std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  std::memcpy(terminator, at, kFileRecordSize);
  FileRecord last;
  ReadFileRecordFields(terminator, &last);
  if (ClassifyRecord(last) != RecordKind::kTerminator) {
    Fault(w, t, "no terminator where the announced length places it");
    return false;
  }
  StreamCrc crc = payloadCrcOf->get();
  uint32_t payloadCrc = crc.crc;
  if (crc.error) {
    Fault(w, p, std::string("cannot be read: ") + std::strerror(crc.error));
    return false;
  }
  if (payloadCrc != Le32(terminator + kTerminatorPayloadCrc))
    Fault(w, t + kTerminatorPayloadCrc,
          "the payload's CRC-32 does not match: " + Stored(Le32(terminator + kTerminatorPayloadCrc), payloadCrc));
  w->tableCount = Le16(terminator + kTerminatorFileCount);
  w->tableOffset = p + length;
  size_t tableBytes = size_t{w->tableCount} * kFileTableEntrySize;
  if (tableBytes > limit - w->tableOffset) {
    Fault(w, w->tableOffset, "the file table of " + std::to_string(w->tableCount) +
                                 " entries is cut short: the payload area ends at " + std::to_string(limit));
    return false;
  }
  const uint8_t* entries = tableBytes ? s->stream.At(w->tableOffset, tableBytes) : terminator;
  if (!entries) {
    Fault(w, w->tableOffset, std::string("cannot be read: ") + std::strerror(errno));
    return false;
  }
  uint32_t tableCrc = pack::Crc32Of(entries, tableBytes);
  if (tableCrc != Le32(terminator + kTerminatorTableCrc))
    Fault(w, t + kTerminatorTableCrc,
          "the file table's CRC-32 does not match: " + Stored(Le32(terminator + kTerminatorTableCrc), tableCrc));
  if (walkedToEnd && w->terminatorOffset == t && w->tableCount != w->files.size())
    Fault(w, t + kTerminatorFileCount, "the terminator counts " + std::to_string(w->tableCount) +
                                             " file records; the payload holds " + std::to_string(w->files.size()));
  for (size_t i = 0; i < w->tableCount; ++i)
    table->push_back(Le32(entries + kFileTableEntrySize * i));
  return true;
}

// Checks everything the checksum extension carries; each mismatch is one
// fault, sorted by offset.
void CheckChecksums(Source* s, size_t limit, std::future<StreamCrc>* payloadCrc, Walked* w) {
  if (!w->announced) return;
  std::vector<uint32_t> table;
  // Without a table no file can be checked; the fault that hid the table
  // says so once.
  bool haveTable = CheckTerminator(s, limit, payloadCrc, w, &table);
  for (size_t i = 0; i < w->files.size(); ++i) {
    WalkedFile& f = w->files[i];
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


namespace {

// Walks what s holds: the headers from its head, then the stream, which
// holds volume 1's bytes up to its payload area's end (AddVolumeOne) and
// gets the further volumes' payloads here. w holds the product texts.
void Walk(Source* s, const std::function<void(size_t limit)>& addVolumeOne,
          const std::vector<VolumeInput>& further, progress::ProgressLine* progress, Walked* w) {
  size_t limit = 0;
  if (!ReadHeaders(s->head, s->headBytes, s->fileBytes, &limit, w)) return;
  addVolumeOne(limit);
  // A set is walked as one stream: volume 1's part, then each further
  // volume's payload.
  std::future<void> volumeCrcs;
  if (w->isSet) {
    volumeCrcs = JoinVolumes(further, s, w);
    limit = s->stream.size();
  }
  // The payload's CRC-32, up to where the announced length places the
  // terminator, when that lies within the stream.
  std::future<StreamCrc> payloadCrc;
  size_t t = size_t{w->payloadOffset} + w->announcedLength - kFileRecordSize;
  if (w->announced &&
      CheckAnnouncedLength(w->announcedLength, w->payloadOffset, static_cast<uint32_t>(limit)) ==
          AnnouncementFault::kNone)
    payloadCrc = std::async(s->Launch(), [reader = s->stream.Reader(), from = size_t{w->payloadOffset}, t]() mutable {
      return CrcOfRange(&reader, from, t);
    });
  size_t at = w->payloadOffset + kInstallHeaderSize;
  int kind;
  for (size_t from = at, files = 0; (kind = ReadRecord(s, limit, &at, w)) == 1; from = at) {
    if (progress) progress->Advance(static_cast<int64_t>(w->files.size() - files), static_cast<int64_t>(at - from));
    files = w->files.size();
  }
  if (progress) progress->Finish();
  FindDuplicates(w);
  CheckChecksums(s, limit, &payloadCrc, w);
  std::stable_sort(w->checksumFaults.begin(), w->checksumFaults.end(),
                   [](const ChecksumFault& a, const ChecksumFault& b) { return a.offset < b.offset; });
  if (volumeCrcs.valid()) volumeCrcs.get();
  if (kind < 0) return;
  if (s->fileBytes < w->headerBytes) {
    Damage(w, s->fileBytes, "the file ends inside the MZ header, which runs to " + std::to_string(w->headerBytes));
    return;
  }
  size_t imageEnd = ReadMzLayout(s->head).imageEnd;
  if (imageEnd > s->fileBytes)
    Damage(w, s->fileBytes, "the load image is cut short: the MZ header says the program runs to " +
                                std::to_string(imageEnd));
}

}  // namespace

Walked WalkInstaller(const Bytes& exe, const std::vector<VolumeInput>& further, progress::ProgressLine* progress) {
  Walked w;
  int32_t block = FindProductBlock(exe.data(), static_cast<uint32_t>(exe.size()), 0);
  w.hasTexts = block >= 0;
  if (w.hasTexts) std::memcpy(&w.texts, &exe[static_cast<size_t>(block)], kProductTextsSize);
  Source s;
  s.head = exe.data();
  s.headBytes = s.fileBytes = exe.size();
  s.keep = true;
  Walk(&s, [&](size_t limit) { s.stream.AddMemory(exe.data(), limit); }, further, progress, &w);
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

namespace {

std::vector<VolumeInput> FurtherVolumes(const std::string& path, const uint8_t* head, size_t headBytes,
                                        size_t fileBytes, const std::string& dir, bool open) {
  std::vector<VolumeInput> volumes;
  Walked w;
  size_t limit = 0;
  if (!ReadHeaders(head, headBytes, fileBytes, &limit, &w) || !w.isSet) return volumes;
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
    bool exists = std::filesystem::exists(file, ec);
    if (exists && open) {
      in.fd = whole_file::Open(in.file, &in.fileBytes, &error);
      in.found = in.fd >= 0;
    } else if (exists) {
      in.found = ReadInstallerFile(in.file, &in.bytes, &error);
    }
    if (!in.found && exists) in.why = error.substr(error.rfind(": ") + 2);
    volumes.push_back(std::move(in));
  }
  return volumes;
}

// Reads n bytes at offset of fd into out; false when it cannot.
bool ReadAt(int fd, size_t offset, size_t n, uint8_t* out) {
  for (size_t done = 0; done < n;) {
    ssize_t r = pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// The file's first bytes, through the install header when it has them.
bool ReadHead(int fd, size_t fileBytes, Bytes* head) {
  head->resize(std::min<size_t>(fileBytes, kMzHeaderSize));
  if (!ReadAt(fd, 0, head->size(), head->data())) return false;
  if (head->size() < kMzHeaderSize || !IsMzSignature(head->data())) return true;
  size_t need = std::min<size_t>(fileBytes, std::max<size_t>(kMzHeaderSize,
                                                             ReadMzLayout(head->data()).payloadOffset +
                                                                 size_t{kInstallHeaderSize}));
  head->resize(need);
  return ReadAt(fd, 0, need, head->data());
}

// The product texts in the load image of the file at fd, as
// FindProductBlock finds them, read in pieces. False when it cannot be
// read.
bool ReadProductTexts(int fd, const Bytes& head, size_t fileBytes, Walked* w) {
  if (head.size() < kMzHeaderSize || !IsMzSignature(head.data())) return true;
  size_t at = ReadMzLayout(head.data()).headerBytes;
  Bytes piece;
  for (; at < fileBytes && fileBytes - at >= kProductTextsSize; at += JoinedStream::kWindowBytes) {
    // Each piece reaches one block's length into the next, so that a block
    // across the seam is found whole.
    size_t n = std::min(fileBytes - at, JoinedStream::kWindowBytes + kProductTextsSize - 1);
    piece.resize(n);
    if (!ReadAt(fd, at, n, piece.data())) return false;
    for (size_t i = 0; i + kProductTextsSize <= n && i < JoinedStream::kWindowBytes; ++i)
      if (IsProductBlockSignature(piece.data() + i)) {
        w->hasTexts = true;
        std::memcpy(&w->texts, piece.data() + i, kProductTextsSize);
        return true;
      }
  }
  return true;
}

}  // namespace

std::vector<VolumeInput> ReadFurtherVolumes(const std::string& path, const Bytes& exe, const std::string& dir,
                                            bool open) {
  return FurtherVolumes(path, exe.data(), exe.size(), exe.size(), dir, open);
}

bool WalkInstallerFile(const std::string& path, Walked* walked, std::FILE* err, const std::string& volumesDir,
                       const WalkProgress& progress, FileSink* sink) {
  Source s;
  std::string error;
  int fd = whole_file::Open(path, &s.fileBytes, &error);
  Bytes head;
  Walked w;
  if (fd >= 0 && (!ReadHead(fd, s.fileBytes, &head) || !ReadProductTexts(fd, head, s.fileBytes, &w))) {
    error = path + ": cannot be read: " + std::strerror(errno);
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    std::fprintf(err, "%s\n", shown_text::Shown(error).c_str());
    return false;
  }
  s.head = head.data();
  s.headBytes = head.size();
  s.sink = sink;
  s.parallel = true;
  std::vector<VolumeInput> further = FurtherVolumes(path, head.data(), head.size(), s.fileBytes, volumesDir, true);
  int64_t bytes = static_cast<int64_t>(s.fileBytes);
  for (const VolumeInput& v : further) bytes += static_cast<int64_t>(v.fileBytes);
  progress::ProgressLine line(stderr, progress.verb && progress::Wanted(stderr, progress.quiet),
                              progress.verb ? progress.verb : "", 0, bytes);
  Walk(&s, [&](size_t limit) { s.stream.AddFile(fd, 0, limit); }, further, &line, &w);
  close(fd);
  for (const VolumeInput& v : further)
    if (v.fd >= 0) close(v.fd);
  if (w.isSet) w.volumes.front().file = path;
  *walked = std::move(w);
  return true;
}

}  // namespace vexapack
