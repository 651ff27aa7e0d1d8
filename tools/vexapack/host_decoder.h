// Decoding compressed payload data with the installer's own LZW decoder,
// run on the host emulation, so that a check passes exactly when the
// installer would decode the same bytes.
#ifndef VEXA_TOOLS_VEXAPACK_HOST_DECODER_H
#define VEXA_TOOLS_VEXAPACK_HOST_DECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexapack {

// Holds a copy of an installer's bytes as the own file of the emulated
// machine (a temporary file, removed again by the destructor). Restarts the
// host emulation.
class HostDecoder {
 public:
  explicit HostDecoder(const std::vector<uint8_t>& ownFile);
  ~HostDecoder();
  HostDecoder(const HostDecoder&) = delete;
  HostDecoder& operator=(const HostDecoder&) = delete;

  // False with the reason in error when the own file could not be set up.
  bool Ready(std::string* error) const;

  // Decodes the compressed data of a file of size bytes that starts at
  // offset, one block per 16,384-byte chunk. True with the file's bytes in
  // out and *end on the first byte behind the last block; false when a
  // block is malformed or runs past the end of the own file, with *end on
  // the start of that block.
  bool Decode(size_t offset, int32_t size, std::vector<uint8_t>* out, size_t* end);

 private:
  std::string dir_, path_, error_;
  int16_t handle_ = -1;
};

}  // namespace vexapack

#endif
