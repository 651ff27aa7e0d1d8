// One input file read in pieces and packed as vexapack build writes it:
// stored, or as LZW blocks encoded on a pool of threads, whichever is
// smaller unless the packing says. The file is never held whole: a piece
// of 1 MB is read, encoded and written to the payload's sink at a time.
#ifndef VEXA_TOOLS_VEXAPACK_PACKED_INPUT_H
#define VEXA_TOOLS_VEXAPACK_PACKED_INPUT_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "pack/byte_sink.h"
#include "pack/lzw_block_pool.h"
#include "pack/payload_model.h"
#include "tools/common/progress_line.h"

namespace vexapack {

enum class Packing { kSmaller, kStore, kCompress };

// The fewest bytes a file of size bytes can take as written with packing:
// its size when stored, the least LZW blocks (pack::LzwLeastFileBytes)
// when compressed, the smaller of the two when either may be chosen.
int64_t LeastWrittenBytes(int64_t size, Packing packing);

struct PackedInput {
  int64_t size = 0;  // bytes read
  uint32_t crc = 0;  // their CRC-32
  std::time_t mtime = 0;
  bool compress = false;
  int64_t written = 0;  // bytes written to the sink: the file as it is, or its LZW blocks
};

enum class PackResult : int16_t {
  kPacked,
  kUnreadable,  // error says why (the file, or the sink when the write failed)
  kTooLarge,    // *least holds the fewest bytes the file could take as written, more than room
};

struct PackSettings {
  Packing packing = Packing::kSmaller;
  pack::LzwEffort effort = pack::LzwEffort::kTight;
  pack::LzwBlockPool* pool = nullptr;  // required
  progress::ProgressLine* progress = nullptr;  // advanced by the bytes read and the file done
  // Called after each piece read with the bytes read so far: where a test
  // changes the file while it is being read.
  std::function<void(int64_t)> afterPiece;
};

// Reads and packs the regular file at path, appending what follows its
// record to sink. Ties of stored and compressed go to stored (nothing to
// decode). Where either may be chosen the blocks are written as they come;
// once they cannot be the smaller, the sink is cut back and the file is
// read again from its start and stored (a file that changed meanwhile is
// refused). The read stops with kTooLarge as soon as what has been read
// makes it certain that the file takes more than room bytes as written;
// an empty file is kPacked with size 0. Once read to its end, the file
// must still have the size and modification time it had when the read
// began, and the bytes read must be that size: a file that changed, grew
// or was cut short meanwhile is kUnreadable, named in error, so that no
// torn snapshot goes in and the packing chosen is the smaller for the
// bytes that went in.
PackResult PackInputFile(const std::string& path, const PackSettings& settings, int64_t room, pack::ByteSink* sink,
                         PackedInput* out, int64_t* least, std::string* error);

}  // namespace vexapack

#endif
