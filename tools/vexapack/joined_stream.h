// The bytes a walk reads, as one stream of pieces: the installer file's
// part and each further volume's payload, held in memory or read from an
// open file through a forward window, so that reading a product of any size
// holds a bounded part of it.
#ifndef VEXA_TOOLS_VEXAPACK_JOINED_STREAM_H
#define VEXA_TOOLS_VEXAPACK_JOINED_STREAM_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexapack {

class JoinedStream {
 public:
  JoinedStream() = default;
  JoinedStream(const JoinedStream&) = delete;
  JoinedStream& operator=(const JoinedStream&) = delete;
  JoinedStream(JoinedStream&&) = default;

  // A stream of the same pieces with a window of its own: another thread
  // may read it while this one is read.
  JoinedStream Reader() const;

  // Appends bytes bytes held at data (which must outlive the stream), or
  // read from fd at fileStart on (fd stays the caller's).
  void AddMemory(const uint8_t* data, size_t bytes);
  void AddFile(int fd, size_t fileStart, size_t bytes);
  size_t size() const { return size_; }

  // The n bytes at at (at + n <= size()), valid until the next call. Null
  // when a file cannot be read, which Failed then tells.
  const uint8_t* At(size_t at, size_t n);
  // Hands the bytes from from to to on, in pieces of at most a window, to
  // take(context, data, n). False when a file cannot be read.
  bool Each(size_t from, size_t to, void (*take)(void*, const uint8_t*, size_t), void* context);
  // The CRC-32 of the bytes from from to to; 0 with Failed when a file
  // cannot be read.
  uint32_t Crc32(size_t from, size_t to);
  bool Failed() const { return failed_; }

  // The bytes a window holds at least: reads from files go in pieces of
  // this size.
  static constexpr size_t kWindowBytes = size_t{1} << 20;

 private:
  struct Piece {
    size_t start;  // in the stream
    size_t bytes;
    const uint8_t* data;  // or null: read from fd
    int fd;
    size_t fileStart;
  };
  bool Fill(size_t at, size_t n);

  std::vector<Piece> pieces_;
  size_t size_ = 0;
  std::vector<uint8_t> window_;
  size_t windowStart_ = 0, windowBytes_ = 0;
  bool failed_ = false;
};

// A CRC-32 of a part of a stream; error is the errno of a read that
// failed, or 0.
struct StreamCrc {
  uint32_t crc = 0;
  int error = 0;
};
StreamCrc CrcOfRange(JoinedStream* stream, size_t from, size_t to);

}  // namespace vexapack

#endif
