#include "tools/vexapack/packed_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host_common/os/os.h"
#include "host_common/read_fully.h"
#include "pack/crc32_of.h"
#include "payload/lzw_decoder.h"

namespace vexapack {
namespace {

// A piece of 64 chunks (1 MB) keeps up to 64 threads busy, and the point
// where a read stops does not depend on their number.
enum : size_t { kPieceChunks = 64 };

// The bytes of a piece for a file of size bytes: whole chunks, so that
// the blocks are the same for every piece size, and no more than the file
// and one chunk, so that a tiny file costs no megabyte of zeros.
size_t PieceBytes(int64_t size) {
  size_t chunks = static_cast<size_t>(std::max<int64_t>(size, 0)) / kLzwChunkSize + 1;
  return std::min(chunks, size_t{kPieceChunks}) * kLzwChunkSize;
}

// Closes the file on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) os::Close(fd);
  }
};

std::string ChangedWhileRead(const std::string& path) {
  return path + ": changed while it was being read; build again once it stays as it is";
}

// The file as the read found it at its end against st, its state when the
// read began: the same size and modification time, and that size read.
PackResult CheckUnchanged(int fd, const std::string& path, const os::FileInfo& st, int64_t read,
                          std::string* error) {
  os::FileInfo now;
  if (!os::InfoOf(fd, &now)) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return PackResult::kUnreadable;
  }
  const int64_t size = static_cast<int64_t>(st.size), nowSize = static_cast<int64_t>(now.size);
  if (read < size || nowSize < size) {
    *error = path + ": was cut short while it was being read (" + std::to_string(read) + " of its " +
             std::to_string(size) + " bytes read); build again once it stays as it is";
    return PackResult::kUnreadable;
  }
  if (read != nowSize || nowSize != size || now.mtime != st.mtime || now.mtimeNanos != st.mtimeNanos) {
    *error = ChangedWhileRead(path);
    return PackResult::kUnreadable;
  }
  return PackResult::kPacked;
}

// The line for a write to the payload's temporary file that failed.
PackResult SinkFault(std::string* error) {
  *error = "the payload's temporary file cannot be written: " + std::string(std::strerror(errno));
  return PackResult::kUnreadable;
}

// Copies the file's first size bytes again into sink, which must give
// crc, the CRC-32 of the first read.
PackResult CopyAgain(int fd, const std::string& path, int64_t size, uint32_t crc, pack::ByteSink* sink,
                     std::string* error) {
  std::vector<uint8_t> piece(PieceBytes(size));
  uint32_t again = 0;
  for (int64_t at = 0; at < size;) {
    size_t want = static_cast<size_t>(std::min<int64_t>(size - at, static_cast<int64_t>(piece.size())));
    int64_t n = host::ReadFullyAt(fd, piece.data(), want, static_cast<uint64_t>(at));
    if (n <= 0) {
      *error = path + ": cannot be read: " + (n < 0 ? std::strerror(errno) : "it was cut short while being read");
      return PackResult::kUnreadable;
    }
    again = pack::Crc32Of(again, piece.data(), static_cast<size_t>(n));
    if (!sink->Write(piece.data(), static_cast<size_t>(n))) return SinkFault(error);
    at += n;
  }
  if (again == crc) return PackResult::kPacked;
  *error = ChangedWhileRead(path);
  return PackResult::kUnreadable;
}

// The ways of writing the file still open as it is read, and the least
// each must take.
struct OpenWays {
  bool store, compress;
  int64_t storeLeast = 0, lzwLeast = 0, blockBytes = 0;
};

// Appends a piece of n bytes to sink: its LZW blocks while compressing is
// open, else the bytes.
PackResult WritePiece(const std::string& path, const PackSettings& settings, const uint8_t* piece, size_t n,
                      OpenWays* ways, pack::Bytes* blocks, pack::ByteSink* sink, std::string* error) {
  if (!ways->compress) return sink->Write(piece, n) ? PackResult::kPacked : SinkFault(error);
  blocks->clear();
  if (!settings.pool->EncodeRun(piece, n, settings.effort, blocks)) {
    *error = path + ": the LZW encoder made a block that does not decode to the file's bytes; --store packs "
                    "without it";
    return PackResult::kUnreadable;
  }
  ways->blockBytes += static_cast<int64_t>(blocks->size());
  return sink->Write(blocks->data(), blocks->size()) ? PackResult::kPacked : SinkFault(error);
}

// With read bytes read of a file expected to hold expected: what each way
// open must take at least, the rest unread as the size said (a way
// dropped keeps its last figure), and a way dropped that cannot fit room
// or, where the smaller is taken, cannot be the smaller. False when no way
// is left.
bool NarrowWays(int64_t read, int64_t expected, int64_t room, OpenWays* ways) {
  uint64_t rest = static_cast<uint64_t>(std::max<int64_t>(expected - read, 0));
  if (ways->store) ways->storeLeast = read + static_cast<int64_t>(rest);
  if (ways->compress) ways->lzwLeast = ways->blockBytes + static_cast<int64_t>(pack::LzwLeastFileBytes(rest));
  if (ways->store && ways->storeLeast > room) ways->store = false;
  if (ways->compress && (ways->lzwLeast > room || (ways->store && ways->lzwLeast >= ways->storeLeast)))
    ways->compress = false;
  return ways->store || ways->compress;
}

// The regular file at path, open; false with the line in error.
bool OpenRegular(const std::string& path, Fd* file, os::FileInfo* st, std::string* error) {
  // A named pipe must not hold the build up (os::OpenRead does not wait
  // for a writer); it is refused here.
  file->fd = os::OpenRead(path);
  if (file->fd < 0 || !os::InfoOf(file->fd, st)) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  if (st->kind == os::Kind::kFile) return true;
  *error = path + ": is not a regular file";
  return false;
}

}  // namespace

int64_t LeastWrittenBytes(int64_t size, Packing packing) {
  int64_t lzw = static_cast<int64_t>(pack::LzwLeastFileBytes(static_cast<uint64_t>(size)));
  return packing == Packing::kStore ? size : packing == Packing::kCompress ? lzw : std::min(size, lzw);
}

PackResult PackInputFile(const std::string& path, const PackSettings& settings, int64_t room, pack::ByteSink* sink,
                         PackedInput* out, int64_t* least, std::string* error) {
  Fd file{-1};
  os::FileInfo st;
  if (!OpenRegular(path, &file, &st, error)) return PackResult::kUnreadable;
  *out = PackedInput{};
  out->mtime = st.mtime;
  const uint64_t start = sink->Size();
  OpenWays ways{settings.packing != Packing::kCompress, settings.packing != Packing::kStore};
  std::vector<uint8_t> piece(PieceBytes(static_cast<int64_t>(st.size)));
  pack::Bytes blocks;
  const int64_t expected = static_cast<int64_t>(st.size);  // the size when the read began; a file may still grow
  for (int64_t n; (n = host::ReadFully(file.fd, piece.data(), piece.size())) != 0;) {
    if (n < 0) {
      *error = path + ": cannot be read: " + std::strerror(errno);
      return PackResult::kUnreadable;
    }
    out->crc = pack::Crc32Of(out->crc, piece.data(), static_cast<size_t>(n));
    out->size += n;
    PackResult written = WritePiece(path, settings, piece.data(), static_cast<size_t>(n), &ways, &blocks, sink, error);
    if (written != PackResult::kPacked) return written;
    if (settings.progress) settings.progress->Advance(0, n);
    if (settings.afterPiece) settings.afterPiece(out->size);
    bool wasCompressing = ways.compress;
    if (!NarrowWays(out->size, expected, room, &ways)) {
      *least = settings.packing == Packing::kStore      ? ways.storeLeast
               : settings.packing == Packing::kCompress ? ways.lzwLeast
                                                        : std::min(ways.storeLeast, ways.lzwLeast);
      return PackResult::kTooLarge;
    }
    // Stored from here: the blocks give way to the bytes read so far.
    if (wasCompressing && !ways.compress) {
      if (!sink->Truncate(start)) return SinkFault(error);
      PackResult again = CopyAgain(file.fd, path, out->size, out->crc, sink, error);
      if (again != PackResult::kPacked) return again;
    }
  }
  PackResult unchanged = CheckUnchanged(file.fd, path, st, out->size, error);
  if (unchanged != PackResult::kPacked) return unchanged;
  out->compress = ways.compress;
  out->written = static_cast<int64_t>(sink->Size() - start);
  if (settings.progress) settings.progress->Advance(1, 0);
  return PackResult::kPacked;
}

}  // namespace vexapack
