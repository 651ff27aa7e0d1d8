#include "tools/vexarun/png_encoder.h"

#include <zlib.h>

namespace vexarun {
namespace {

// The size of each IDAT chunk but the last.
const size_t kIdatBytes = 8192;
const uint8_t kColourTypePalette = 3;

void Put32(std::string* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *s += static_cast<char>((v >> shift) & 0xFF);
}

// A chunk: length, type, data and the CRC-32 of type and data.
void Chunk(std::string* file, const char type[4], const std::string& data) {
  Put32(file, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  *file += body;
  Put32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The rows with a filter byte (none) before each, deflated.
bool Deflate(const PalettePicture& p, size_t rowBytes, std::string* out) {
  std::string raw;
  raw.reserve((rowBytes + 1) * p.height);
  for (uint32_t y = 0; y < p.height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&p.rows[y * rowBytes]), rowBytes);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  out->resize(size);
  if (compress2(reinterpret_cast<Bytef*>(&(*out)[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  out->resize(size);
  return true;
}

}  // namespace

std::string EncodePng(const PalettePicture& p) {
  bool depthOk = p.depth == 1 || p.depth == 2 || p.depth == 4 || p.depth == 8;
  size_t rowBytes = depthOk ? (static_cast<size_t>(p.width) * p.depth + 7) / 8 : 0;
  size_t colours = p.palette.size() / 3;
  if (!depthOk || p.width == 0 || p.height == 0 || p.rows.size() != rowBytes * p.height || colours == 0 ||
      colours > 256 || p.palette.size() % 3 != 0)
    return "";
  std::string compressed;
  if (!Deflate(p, rowBytes, &compressed)) return "";
  std::string file = "\x89PNG\r\n\x1A\n";
  std::string header;
  Put32(&header, p.width);
  Put32(&header, p.height);
  header += static_cast<char>(p.depth);
  header += static_cast<char>(kColourTypePalette);
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  Chunk(&file, "IHDR", header);
  Chunk(&file, "PLTE", std::string(p.palette.begin(), p.palette.end()));
  for (size_t at = 0; at < compressed.size(); at += kIdatBytes) Chunk(&file, "IDAT", compressed.substr(at, kIdatBytes));
  Chunk(&file, "IEND", "");
  return file;
}

}  // namespace vexarun
