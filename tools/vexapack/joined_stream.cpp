#include "tools/vexapack/joined_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host_common/read_fully.h"
#include "pack/crc32_of.h"

namespace vexapack {

void JoinedStream::AddMemory(const uint8_t* data, size_t bytes) {
  if (bytes == 0) return;
  pieces_.push_back(Piece{size_, bytes, data, -1, 0});
  size_ += bytes;
}

void JoinedStream::AddFile(int fd, size_t fileStart, size_t bytes) {
  if (bytes == 0) return;
  pieces_.push_back(Piece{size_, bytes, nullptr, fd, fileStart});
  size_ += bytes;
}

JoinedStream JoinedStream::Reader() const {
  JoinedStream reader;
  reader.pieces_ = pieces_;
  reader.size_ = size_;
  return reader;
}

// Reads at least [at, at + n) into the window, and as much more as a
// window holds and the stream has (what cannot be read of that more is
// left out).
bool JoinedStream::Fill(size_t at, size_t n) {
  size_t want = std::min(size_ - at, std::max(n, kWindowBytes));
  if (window_.size() < want) window_.resize(want);
  // What the window holds from at on moves to its front rather than being
  // read again.
  size_t got = 0;
  if (at >= windowStart_ && at < windowStart_ + windowBytes_) {
    got = std::min(want, windowStart_ + windowBytes_ - at);
    std::memmove(window_.data(), window_.data() + (at - windowStart_), got);
  }
  windowStart_ = at;
  windowBytes_ = 0;
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at + got,
                                [](size_t a, const Piece& p) { return a < p.start; }) - 1;
  for (bool short_read = false; got < want && !short_read; ++piece) {
    size_t into = at + got - piece->start;
    size_t take = std::min(want - got, piece->bytes - into);
    if (piece->data) {
      std::memcpy(window_.data() + got, piece->data + into, take);
      got += take;
      continue;
    }
    int64_t r = host::ReadFullyAt(piece->fd, window_.data() + got, take, piece->fileStart + into);
    if (r >= 0 && static_cast<size_t>(r) < take) errno = EIO;  // the file is shorter than when it was opened
    short_read = r < 0 || static_cast<size_t>(r) < take;
    if (r > 0) got += static_cast<size_t>(r);
  }
  if (got < n) return failed_ = true, false;
  windowBytes_ = got;
  return true;
}

const uint8_t* JoinedStream::At(size_t at, size_t n) {
  if (n == 0) n = 1, at = std::min(at, size_ ? size_ - 1 : 0);
  if (size_ == 0 || at >= size_ || n > size_ - at) return nullptr;
  // Memory that holds the whole range is used where it stands.
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                [](size_t a, const Piece& p) { return a < p.start; }) - 1;
  if (piece->data && at + n <= piece->start + piece->bytes) return piece->data + (at - piece->start);
  if (at < windowStart_ || at + n > windowStart_ + windowBytes_)
    if (!Fill(at, n)) return nullptr;
  return window_.data() + (at - windowStart_);
}

bool JoinedStream::Each(size_t from, size_t to, void (*take)(void*, const uint8_t*, size_t), void* context) {
  for (size_t at = from; at < to;) {
    size_t n = std::min(to - at, kWindowBytes);
    const uint8_t* p = At(at, n);
    if (!p) return false;
    take(context, p, n);
    at += n;
  }
  return true;
}

uint32_t JoinedStream::Crc32(size_t from, size_t to) {
  uint32_t crc = 0;
  bool read = Each(from, to, [](void* c, const uint8_t* p, size_t n) {
    uint32_t* sum = static_cast<uint32_t*>(c);
    *sum = pack::Crc32Of(*sum, p, n);
  }, &crc);
  return read ? crc : 0;
}

StreamCrc CrcOfRange(JoinedStream* stream, size_t from, size_t to) {
  StreamCrc result;
  result.crc = stream->Crc32(from, to);
  if (stream->Failed()) result.error = errno;
  return result;
}

}  // namespace vexapack
