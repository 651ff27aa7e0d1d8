#include "tools/vexapack/payload_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <set>

#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "format/upper_case.h"
#include "host_common/os/os.h"
#include "host_common/read_fully.h"
#include "pack/crc32_of.h"
#include "payload/lzw_decoder.h"
#include "tools/common/shown_text.h"
#include "tools/common/whole_file.h"
#include "tools/vexapack/product_texts_scan.h"
#include "tools/vexapack/volume_join.h"
#include "tools/vexapack/walk_checksums.h"
#include "tools/vexapack/walk_faults.h"
#include "tools/vexapack/walk_headers.h"

namespace vexapack {
namespace {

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
  std::vector<uint8_t> chunk(kLzwChunkSize), dictionary(kLzwDictionaryBytes);
  *end = f->dataOffset;
  for (int32_t remaining = f->size; remaining > 0;) {
    uint16_t count = LzwNextChunk(remaining);
    // No block takes more than kLzwMaxBlockBytes: a longer view decides
    // nothing else.
    size_t avail = std::min<size_t>(limit - *end, kLzwMaxBlockBytes);
    const uint8_t* in = avail ? StreamAt(s, *end, avail, w) : chunk.data();
    if (!in) return false;
    uint32_t used = 0;
    if (DecodeBlockAt(in, static_cast<uint32_t>(avail), chunk.data(), count, dictionary.data(), &used) != LzwResult::kDone) return false;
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

// Fewer bytes than a record before the payload area's end: all zeros are
// a missing terminator, anything else a record cut short. Returns -1.
int ReadCutRecord(Source* s, size_t limit, size_t at, Walked* w) {
  size_t left = limit - at;
  const uint8_t* rest = left ? StreamAt(s, at, left, w) : nullptr;
  if (left && !rest) return -1;
  bool zeros = std::all_of(rest, rest + left, [](uint8_t b) { return b == 0; });
  Damage(w, at, zeros ? "missing terminator: the payload area ends at " + std::to_string(limit)
                      : "the record is cut short: the payload area ends at " + std::to_string(limit));
  return -1;
}

// The file of the file record at `at` (its bytes p), in the folder of the
// last folder record.
WalkedFile FileOfRecord(const FileRecord& record, const uint8_t* p, size_t at, const Walked& w) {
  WalkedFile f;
  f.recordOffset = at;
  f.folder = w.folders.empty() ? "" : w.folders.back().path;
  f.size = record.size;
  const uint8_t* name = p + kRecordName;
  f.nameField.assign(name, name + kNameSize);
  f.kind = record.kind;
  f.time = record.time;
  f.date = record.date;
  f.dataOffset = at + kFileRecordSize;
  f.name.assign(name, std::find(name, name + kNameSize, 0));
  return f;
}

// The file's data, through *end: stored bytes taken as they lie,
// compressed blocks decoded. Both must lie within the payload area: data
// that would run into the load image counts as cut short. False for
// damage.
bool ReadFileData(Source* s, size_t limit, WalkedFile* f, size_t* end, Walked* w) {
  if (IsStoredKind(f->kind)) {
    if (static_cast<size_t>(f->size) > limit - f->dataOffset)
      return Damage(w, f->dataOffset, "the data of " + f->name + " (" + std::to_string(f->size) +
                                          " bytes) is cut short: the payload area ends at " + std::to_string(limit)),
             false;
    *end = f->dataOffset + f->size;
    for (size_t from = f->dataOffset; from < *end; from += JoinedStream::kWindowBytes) {
      size_t n = std::min(*end - from, JoinedStream::kWindowBytes);
      const uint8_t* data = StreamAt(s, from, n, w);
      if (!data) return false;
      TakeContents(s, f, data, n);
    }
    return true;
  }
  if (DecodeFile(s, limit, f, end, w)) return true;
  if (!w->damaged)
    Damage(w, *end, "a compressed block of " + f->name +
                        " does not decode (malformed, or cut short by the end of the payload area at " +
                        std::to_string(limit) + ")");
  return false;
}

// The record at *at, and its data. Returns 1 for a file, 0 for the
// terminator, -1 for damage.
int ReadRecord(Source* s, size_t limit, size_t* at, Walked* w) {
  if (limit - *at < kFileRecordSize) return ReadCutRecord(s, limit, *at, w);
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
  WalkedFile f = FileOfRecord(record, p, *at, *w);
  RecordFault fault = CheckFileRecord(record);
  if (fault == RecordFault::kNegativeSize) return Damage(w, *at, RecordFaultText(fault, f.name, f.size, "")), -1;
  // A name the installer refuses: it reads the data past, and so does the
  // walk.
  if (fault != RecordFault::kNone) {
    f.refused = true;
    Fault(w, *at + kRecordName, RecordFaultText(fault, f.name, f.size, "") + "; the installer fails it");
  }
  size_t end = 0, index = w->files.size();
  if (s->sink) s->sink->Begin(index, f);
  if (!ReadFileData(s, limit, &f, &end, w)) return -1;
  f.dataBytes = end - f.dataOffset;
  *at = end;
  if (s->sink) s->sink->End(index, f);
  w->files.push_back(std::move(f));
  return 1;
}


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
    volumeCrcs = JoinVolumes(further, s->Launch(), &s->stream, w);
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
  CheckChecksums(&s->stream, limit, &payloadCrc, w);
  std::stable_sort(w->checksumFaults.begin(), w->checksumFaults.end(),
                   [](const ChecksumFault& a, const ChecksumFault& b) { return a.offset < b.offset; });
  if (volumeCrcs.valid()) volumeCrcs.get();
  VerifyByVolumes(w);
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


// Reads n bytes at offset of fd into out; false when it cannot (errno
// EIO when the file has become shorter).
bool ReadAt(int fd, size_t offset, size_t n, uint8_t* out) {
  int64_t got = host::ReadFullyAt(fd, out, n, offset);
  if (got >= 0 && static_cast<size_t>(got) < n) errno = EIO;
  return got >= 0 && static_cast<size_t>(got) == n;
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

}  // namespace

Walked WalkInstaller(const Bytes& exe, const std::vector<VolumeInput>& further, progress::ProgressLine* progress) {
  Walked w;
  ScanProductTexts(exe.data(), exe.size(), exe.size(), [&](size_t at, size_t) { return exe.data() + at; },
                   &w.hasTexts, &w.texts);
  Source s;
  s.head = exe.data();
  s.headBytes = s.fileBytes = exe.size();
  s.keep = true;
  Walk(&s, [&](size_t limit) { s.stream.AddMemory(exe.data(), limit); }, further, progress, &w);
  return w;
}

bool WalkInstallerFile(const std::string& path, Walked* walked, std::FILE* err, const std::string& volumesDir,
                       const WalkProgress& progress, FileSink* sink) {
  Source s;
  std::string error;
  int fd = whole_file::Open(path, &s.fileBytes, &error);
  Bytes head, piece;
  Walked w;
  auto pieceAt = [&](size_t at, size_t n) -> const uint8_t* {
    piece.resize(n);
    return ReadAt(fd, at, n, piece.data()) ? piece.data() : nullptr;
  };
  if (fd >= 0 && (!ReadHead(fd, s.fileBytes, &head) ||
                  !ScanProductTexts(head.data(), head.size(), s.fileBytes, pieceAt, &w.hasTexts, &w.texts))) {
    error = path + ": cannot be read: " + std::strerror(errno);
    os::Close(fd);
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
  std::vector<VolumeInput> further = FurtherVolumesOf(path, head.data(), head.size(), s.fileBytes, volumesDir, true);
  int64_t bytes = static_cast<int64_t>(s.fileBytes);
  for (const VolumeInput& v : further) bytes += static_cast<int64_t>(v.fileBytes);
  progress::ProgressLine line(stderr, progress.verb && progress::Wanted(stderr, progress.quiet),
                              progress.verb ? progress.verb : "", 0, bytes);
  Walk(&s, [&](size_t limit) { s.stream.AddFile(fd, 0, limit); }, further, &line, &w);
  os::Close(fd);
  for (const VolumeInput& v : further)
    if (v.fd >= 0) os::Close(v.fd);
  if (w.isSet) w.volumes.front().file = path;
  *walked = std::move(w);
  return true;
}

}  // namespace vexapack
