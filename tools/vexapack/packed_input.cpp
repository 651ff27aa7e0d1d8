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
    if (!sink->Write(piece.data(), static_cast<size_t>(n))) {
      *error = "the payload's temporary file cannot be written: " + std::string(std::strerror(errno));
      return PackResult::kUnreadable;
    }
    at += n;
  }
  if (again == crc) return PackResult::kPacked;
  *error = ChangedWhileRead(path);
  return PackResult::kUnreadable;
}

}  // namespace

int64_t LeastWrittenBytes(int64_t size, Packing packing) {
  int64_t lzw = static_cast<int64_t>(pack::LzwLeastFileBytes(static_cast<uint64_t>(size)));
  return packing == Packing::kStore ? size : packing == Packing::kCompress ? lzw : std::min(size, lzw);
}

PackResult PackInputFile(const std::string& path, const PackSettings& settings, int64_t room, pack::ByteSink* sink,
                         PackedInput* out, int64_t* least, std::string* error) {
  // A named pipe must not hold the build up (os::OpenRead does not wait
  // for a writer); it is refused below.
  Fd file{os::OpenRead(path)};
  os::FileInfo st;
  if (file.fd < 0 || !os::InfoOf(file.fd, &st)) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return PackResult::kUnreadable;
  }
  if (st.kind != os::Kind::kFile) {
    *error = path + ": is not a regular file";
    return PackResult::kUnreadable;
  }
  *out = PackedInput{};
  out->mtime = st.mtime;
  const uint64_t start = sink->Size();
  bool store = settings.packing != Packing::kCompress, compress = settings.packing != Packing::kStore;
  std::vector<uint8_t> piece(PieceBytes(static_cast<int64_t>(st.size)));
  pack::Bytes blocks;
  int64_t expected = static_cast<int64_t>(st.size);  // the size when the read began; a file may still grow
  int64_t storeLeast = 0, lzwLeast = 0, blockBytes = 0;
  auto sinkFault = [&] {
    *error = "the payload's temporary file cannot be written: " + std::string(std::strerror(errno));
    return PackResult::kUnreadable;
  };
  for (;;) {
    int64_t n = host::ReadFully(file.fd, piece.data(), piece.size());
    if (n < 0) {
      *error = path + ": cannot be read: " + std::strerror(errno);
      return PackResult::kUnreadable;
    }
    if (n == 0) break;
    out->crc = pack::Crc32Of(out->crc, piece.data(), static_cast<size_t>(n));
    out->size += n;
    // The sink holds the blocks while compressing is open, else the bytes.
    if (compress) {
      blocks.clear();
      if (!settings.pool->EncodeRun(piece.data(), static_cast<size_t>(n), settings.effort, &blocks)) {
        *error = path + ": the LZW encoder made a block that does not decode to the file's bytes; --store packs "
                        "without it";
        return PackResult::kUnreadable;
      }
      blockBytes += static_cast<int64_t>(blocks.size());
      if (!sink->Write(blocks.data(), blocks.size())) return sinkFault();
    } else if (!sink->Write(piece.data(), static_cast<size_t>(n))) {
      return sinkFault();
    }
    if (settings.progress) settings.progress->Advance(0, n);
    if (settings.afterPiece) settings.afterPiece(out->size);
    // What each way open must take at least, the rest unread as the size
    // said; a way dropped keeps its last figure.
    uint64_t rest = static_cast<uint64_t>(std::max<int64_t>(expected - out->size, 0));
    if (store) storeLeast = out->size + static_cast<int64_t>(rest);
    if (compress) lzwLeast = blockBytes + static_cast<int64_t>(pack::LzwLeastFileBytes(rest));
    // A way that cannot fit, or (where the smaller is taken) that cannot
    // be the smaller, is dropped.
    if (store && storeLeast > room) store = false;
    bool wasCompressing = compress;
    if (compress && (lzwLeast > room || (store && lzwLeast >= storeLeast))) compress = false;
    if (!store && !compress) {
      *least = settings.packing == Packing::kStore      ? storeLeast
               : settings.packing == Packing::kCompress ? lzwLeast
                                                        : std::min(storeLeast, lzwLeast);
      return PackResult::kTooLarge;
    }
    // Stored from here: the blocks give way to the bytes read so far.
    if (wasCompressing && !compress) {
      if (!sink->Truncate(start)) return sinkFault();
      PackResult again = CopyAgain(file.fd, path, out->size, out->crc, sink, error);
      if (again != PackResult::kPacked) return again;
    }
  }
  PackResult unchanged = CheckUnchanged(file.fd, path, st, out->size, error);
  if (unchanged != PackResult::kPacked) return unchanged;
  out->compress = compress;
  out->written = static_cast<int64_t>(sink->Size() - start);
  if (settings.progress) settings.progress->Advance(1, 0);
  return PackResult::kPacked;
}

}  // namespace vexapack
