// What the format's fields can hold of a product, checked on its figures
// before anything is written: the payload's announced length and a set's
// offsets (32-bit, the stream counted from volume 1's byte 0 through the
// file table), the terminator's count of file records (16-bit), a record's
// size (signed 32-bit).
#ifndef VEXA_TOOLS_VEXAPACK_PAYLOAD_LIMITS_H
#define VEXA_TOOLS_VEXAPACK_PAYLOAD_LIMITS_H

#include <cstdint>
#include <string>

namespace vexapack {

// The stream's last byte, the install header at the installer's payload
// offset first and the file table last, stands at most here.
constexpr uint64_t kLargestStreamEnd = 0xFFFFFFFFull;
// The terminator counts the file records in 16 bits.
constexpr uint64_t kMostFiles = 0xFFFF;
// A record's size is a signed 32-bit number, and a FAT16 file holds no more.
constexpr int64_t kLargestFile = 2147483647;

// The payload bytes besides the files' data: the install header, a record
// per file, the folder records (folderBytes: their records and paths), the
// terminator and, with checksums, the file table.
uint64_t PayloadOverhead(uint64_t files, uint64_t folderBytes, bool checksums);

// "" when a payload of payloadBytes (install header through file table)
// behind the payload offset payloadOffset, with files file records, fits
// every field; otherwise the fault, naming the limit. least says that the
// figures are the least the payload can take (checked before the files are
// read), so that the fault says "at least".
std::string PayloadLimitFault(uint64_t payloadOffset, uint64_t payloadBytes, uint64_t files, bool checksums,
                              bool least);

}  // namespace vexapack

#endif
