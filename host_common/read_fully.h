// Reading a whole run of a file's bytes on the host: the one loop over
// the short counts and the interruptions a read may give.
#ifndef VEXA_HOST_COMMON_READ_FULLY_H
#define VEXA_HOST_COMMON_READ_FULLY_H

#include <cstddef>
#include <cstdint>

namespace host {

// Reads size bytes of fd into data, from the file position (moving it on)
// or, for ReadFullyAt, from offset (leaving the position). Returns the
// bytes read, fewer than size only where the file ends; -1 when a read
// fails, errno saying why. A read interrupted by a signal goes on.
int64_t ReadFully(int fd, void* data, size_t size);
int64_t ReadFullyAt(int fd, void* data, size_t size, uint64_t offset);

}  // namespace host

#endif
