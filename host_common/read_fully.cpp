#include "host_common/read_fully.h"

#include "host_common/os/os.h"

namespace host {
namespace {

// The loop both share: at < 0 reads from the file position. The seam's
// reads go on after a signal themselves; what is left is their short
// counts.
int64_t ReadRun(int fd, uint8_t* data, size_t size, int64_t at) {
  size_t got = 0;
  while (got < size) {
    int64_t n = at < 0 ? os::Read(fd, data + got, size - got)
                       : os::ReadAt(fd, data + got, size - got, static_cast<uint64_t>(at) + got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

}  // namespace

int64_t ReadFully(int fd, void* data, size_t size) { return ReadRun(fd, static_cast<uint8_t*>(data), size, -1); }

int64_t ReadFullyAt(int fd, void* data, size_t size, uint64_t offset) {
  return ReadRun(fd, static_cast<uint8_t*>(data), size, static_cast<int64_t>(offset));
}

}  // namespace host
