#include "tools/vexapack/packed_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "payload/lzw_decoder.h"

namespace vexapack {
namespace {

// A piece of 64 chunks (1 MB) keeps up to 64 threads busy, and the point
// where a read stops does not depend on their number.
enum : size_t { kPieceChunks = 64 };

// Closes the file on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Reads up to size bytes, fewer only at the file's end; -1 on a fault.
ssize_t ReadPiece(int fd, uint8_t* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// The choices still open for the file, and what each holds so far.
struct Ways {
  bool store, compress;
  pack::Bytes stored, blocks;
};

}  // namespace

int64_t LeastWrittenBytes(int64_t size, Packing packing) {
  int64_t lzw = static_cast<int64_t>(pack::LzwLeastFileBytes(static_cast<uint64_t>(size)));
  return packing == Packing::kStore ? size : packing == Packing::kCompress ? lzw : std::min(size, lzw);
}

PackResult PackInputFile(const std::string& path, const PackSettings& settings, int64_t room, PackedInput* out,
                         int64_t* least, std::string* error) {
  // O_NONBLOCK: a named pipe must not hold the build up; it is refused below.
  Fd file{open(path.c_str(), O_RDONLY | O_NONBLOCK)};
  struct stat st;
  if (file.fd < 0 || fstat(file.fd, &st) != 0) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return PackResult::kUnreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + ": is not a regular file";
    return PackResult::kUnreadable;
  }
  *out = PackedInput{};
  out->mtime = st.st_mtime;
  Ways ways{settings.packing != Packing::kCompress, settings.packing != Packing::kStore, {}, {}};
  std::vector<uint8_t> piece(kPieceChunks * kLzwChunkSize);
  int64_t expected = st.st_size;  // the size when the read began; a file may still grow
  int64_t storeLeast = 0, lzwLeast = 0;
  for (;;) {
    ssize_t n = ReadPiece(file.fd, piece.data(), piece.size());
    if (n < 0) {
      *error = path + ": cannot be read: " + std::strerror(errno);
      return PackResult::kUnreadable;
    }
    if (n == 0) break;
    out->crc = pack::Crc32Of(out->crc, piece.data(), static_cast<size_t>(n));
    out->size += n;
    if (ways.store) ways.stored.insert(ways.stored.end(), piece.begin(), piece.begin() + n);
    if (ways.compress) settings.pool->EncodeRun(piece.data(), static_cast<size_t>(n), settings.effort, &ways.blocks);
    if (settings.progress) settings.progress->Advance(0, n);
    // What each way open must take at least, the rest unread as the size
    // said; a way dropped keeps its last figure.
    uint64_t rest = static_cast<uint64_t>(std::max<int64_t>(expected - out->size, 0));
    if (ways.store) storeLeast = out->size + static_cast<int64_t>(rest);
    if (ways.compress)
      lzwLeast = static_cast<int64_t>(ways.blocks.size() + pack::LzwLeastFileBytes(rest));
    // A way that cannot fit, or (where the smaller is taken) that cannot
    // be the smaller, is dropped with what it holds.
    if (ways.store && storeLeast > room) ways.store = false;
    if (ways.compress && lzwLeast > room) ways.compress = false;
    if (settings.packing == Packing::kSmaller && ways.store && ways.compress && lzwLeast >= storeLeast)
      ways.compress = false;
    if (!ways.store) pack::Bytes().swap(ways.stored);
    if (!ways.compress) pack::Bytes().swap(ways.blocks);
    if (!ways.store && !ways.compress) {
      *least = settings.packing == Packing::kStore      ? storeLeast
               : settings.packing == Packing::kCompress ? lzwLeast
                                                        : std::min(storeLeast, lzwLeast);
      return PackResult::kTooLarge;
    }
  }
  // Equal sizes go to stored; a way dropped above could not be smaller.
  out->compress = ways.compress && (!ways.store || ways.blocks.size() < ways.stored.size());
  out->written = out->compress ? std::move(ways.blocks) : std::move(ways.stored);
  if (settings.progress) settings.progress->Advance(1, 0);
  return PackResult::kPacked;
}

}  // namespace vexapack
