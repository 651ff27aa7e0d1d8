// PNG files of palette pictures, encoded in memory over zlib: the same
// bytes on every host for the same picture.
#ifndef VEXA_TOOLS_VEXARUN_PNG_ENCODER_H
#define VEXA_TOOLS_VEXARUN_PNG_ENCODER_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexarun {

struct PalettePicture {
  uint32_t width = 0, height = 0;
  int depth = 8;  // bits per pixel: 1, 2, 4 or 8
  std::vector<uint8_t> palette;  // red, green, blue of each colour, at most 256
  // Each row's pixels packed at depth bits, the leftmost in the high bits,
  // rows rounded up to whole bytes.
  std::vector<uint8_t> rows;
};

// The whole file: signature, IHDR, PLTE, the compressed rows (each after
// filter byte 0, deflated at zlib's default level) split into IDAT chunks
// of 8,192 bytes, IEND. Empty when the picture is inconsistent (rows not of
// the size width, height and depth give, no palette or more than 256
// colours) or zlib fails.
std::string EncodePng(const PalettePicture& picture);

}  // namespace vexarun

#endif
