#include "pack/byte_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host_common/os/os.h"
#include "host_common/read_fully.h"
#include "pack/crc32_of.h"

namespace pack {

bool MemorySink::Write(const uint8_t* data, size_t size) {
  bytes.insert(bytes.end(), data, data + size);
  return true;
}

bool MemorySink::Patch(uint64_t offset, const uint8_t* data, size_t size) {
  if (offset + size > bytes.size()) return false;
  std::memcpy(bytes.data() + offset, data, size);
  return true;
}

bool MemorySink::Read(uint64_t offset, uint8_t* data, size_t size) {
  if (offset + size > bytes.size()) return false;
  std::memcpy(data, bytes.data() + offset, size);
  return true;
}

bool MemorySink::Truncate(uint64_t size) {
  if (size < bytes.size()) bytes.resize(size);
  return true;
}

FileSink::~FileSink() { Close(); }

// The sink now owns fd and closes it. Size starts at 0 without asking the file, so Write begins at
// its first byte.
void FileSink::Adopt(int fd) {
  Close();
  fd_ = fd;
  size_ = 0;
}

bool FileSink::Close() {
  if (fd_ < 0) return true;
  bool ok = os::Close(fd_);
  fd_ = -1;
  return ok;
}

bool FileSink::OpenSpool() {
  fd_ = os::OpenSpool();
  size_ = 0;
  return fd_ >= 0;
}

namespace {

// All size bytes of data written at offset; false when the file fails.
bool WriteAt(int fd, uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    int64_t n = os::WriteAt(fd, data, size, offset);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool FileSink::Write(const uint8_t* data, size_t size) {
  // size_ moves only after all bytes are written, so a failed write leaves the end where it was.
  if (!WriteAt(fd_, size_, data, size)) return false;
  size_ += size;
  return true;
}

bool FileSink::Patch(uint64_t offset, const uint8_t* data, size_t size) {
  return offset + size <= size_ && WriteAt(fd_, offset, data, size);
}

bool FileSink::Read(uint64_t offset, uint8_t* data, size_t size) {
  return offset + size <= size_ && host::ReadFullyAt(fd_, data, size, offset) == static_cast<int64_t>(size);
}

bool FileSink::Truncate(uint64_t size) {
  if (size >= size_) return true;
  if (!os::Truncate(fd_, size)) return false;
  size_ = size;
  return true;
}

bool SinkCrc(ByteSink* sink, uint64_t offset, uint64_t size, uint32_t* crc) {
  // At most 1 MiB is held at a time. For size 0 the loop doesn't run and the result is 0.
  std::vector<uint8_t> piece(std::min<uint64_t>(size, 1 << 20));
  *crc = 0;
  for (uint64_t at = 0; at < size;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(size - at, piece.size()));
    if (!sink->Read(offset + at, piece.data(), n)) return false;
    *crc = Crc32Of(*crc, piece.data(), n);
    at += n;
  }
  return true;
}

}  // namespace pack
