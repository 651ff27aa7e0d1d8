// Checking what the checksum extension carries once the walk has read the
// records: the terminator and the file table where the announced length
// places them, the payload's and the table's CRC-32, the count of file
// records, and every file read whole against its entry.
#ifndef VEXA_TOOLS_VEXAPACK_WALK_CHECKSUMS_H
#define VEXA_TOOLS_VEXAPACK_WALK_CHECKSUMS_H

#include <cstddef>
#include <future>

#include "tools/vexapack/joined_stream.h"
#include "tools/vexapack/walked_installer.h"

namespace vexapack {

// With checksums announced in w, checks them against what the walk read
// from stream, whose payload area ends at limit; payloadCrc gives the
// payload's CRC-32 up to the announced terminator (when that lies within
// the stream). Each mismatch is one fault in w, the faults sorted by
// offset; each file's table entry and verdict are set in its record.
void CheckChecksums(JoinedStream* stream, size_t limit, std::future<StreamCrc>* payloadCrc, Walked* w);

// Without its entry in the file table (a table cut short, or lost with the
// end of a set), a file whose record and data lie wholly in further volumes
// whose CRC-32s hold is as it was built: verified by them. Volume 1 has no
// CRC-32 of its own. Call once the volumes' CRC-32s are known.
void VerifyByVolumes(Walked* w);

}  // namespace vexapack

#endif
