/*
 * Draws 80 x 25 text captures as pictures and stores them as PNG files. WritePngCaptures walks the
 * numbered captures of a folder, RenderCapture turns each into one palette index per pixel, and
 * WritePng packs those indices and hands them to libpng. The indices are the VGA colour numbers
 * from the attribute bytes, so kVgaPalette is needed only when the file is written.
 */
#include "tools/vexarun/png_capture.h"

#include <png.h>

#include <cstdio>

#include "platform/host/capture_file.h"

namespace vexarun {
namespace {

enum { kCursorTop = 13, kCursorBottom = 14, kColumns = 80, kRows = 25 };

bool LineDrawing(uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// Writes 9 x 16 pixels starting at topLeft, with lines kPictureWidth apart; the caller must pass a
// cell that lies inside the picture.
void DrawCell(uint8_t code, uint8_t attribute, const CellFont& font, uint8_t* topLeft) {
  // Attribute 9Ch gives foreground 12 and background 1; the mask 07h drops the blink bit.
  uint8_t fg = attribute & 0x0F, bg = (attribute >> 4) & 0x07;
  for (int y = 0; y < kCellHeight; ++y) {
    uint8_t bits = font.rows[code][y];
    uint8_t* line = topLeft + y * kPictureWidth;
    for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
    line[8] = LineDrawing(code) && (bits & 1) ? fg : bg;
  }
}

}  // namespace

const uint8_t kVgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

std::vector<uint8_t> RenderCapture(const std::string& capture, const CellFont& font) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  // A short capture yields a full-sized picture of index 0, which WritePng accepts.
  if (capture.size() < host::kCaptureBytes) return pixels;
  const uint8_t* cells = reinterpret_cast<const uint8_t*>(capture.data());
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      // Each cell is a code byte and an attribute byte. Counted from 0, row 1, column 2 is at byte
      // (80 + 2) * 2 = 164, its first pixel at 16 * 720 + 18 = 11538.
      const uint8_t* cell = cells + (row * kColumns + col) * 2;
      DrawCell(cell[0], cell[1], font, &pixels[(row * kCellHeight) * kPictureWidth + col * kCellWidth]);
    }
  // The cursor's column and row follow the 2000 cells and count from 1. A stored 0 becomes -1, and
  // the range test then leaves the cursor out.
  int col = cells[4000] - 1, row = cells[4001] - 1;
  if (cells[4002] != 0 && col >= 0 && col < kColumns && row >= 0 && row < kRows) {
    uint8_t fg = cells[(row * kColumns + col) * 2 + 1] & 0x0F;
    for (int y = kCursorTop; y <= kCursorBottom; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        pixels[(row * kCellHeight + y) * kPictureWidth + col * kCellWidth + x] = fg;
  }
  return pixels;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& pixels, std::string* why) {
  // The packing loop reads two pixels for each output byte and relies on this size.
  if (pixels.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight) {
    *why = path + ": not a whole picture";
    return false;
  }
  // The picture grows under a temporary name and is renamed once complete, so a failed write
  // leaves an existing file at path as it was.
  std::string temp = path + ".part";
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    *why = path + ": cannot be written";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Four bits per pixel: two palette indices in each byte, the left one high.
  std::vector<uint8_t> packed(static_cast<size_t>(kPictureWidth / 2) * kPictureHeight);
  // Indices 14 and 1 become the byte E1h.
  for (size_t i = 0; i < packed.size(); ++i)
    packed[i] = static_cast<uint8_t>(pixels[2 * i] << 4 | (pixels[2 * i + 1] & 0x0F));
  // Set again after a longjmp back from libpng, so kept in memory.
  volatile bool ok = info != nullptr;
  // libpng reports an error by jumping back here with a nonzero value, which leads to the else
  // branch. packed is built before this point, so the jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, kPictureWidth, kPictureHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) palette[i] = {kVgaPalette[i][0], kVgaPalette[i][1], kVgaPalette[i][2]};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (int y = 0; y < kPictureHeight; ++y) png_write_row(png, &packed[static_cast<size_t>(y) * kPictureWidth / 2]);
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show only now; hence the check before the
  // rename.
  if (std::fclose(out) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  *why = path + ": cannot be written";
  return false;
}

int WritePngCaptures(const std::string& dir, const CellFont& font, std::string* why) {
  for (int number = 1;; ++number) {
    std::string capture;
    host::CaptureRead read = host::ReadCaptureFile(dir, number, &capture);
    // The first gap ends the run: with 0001 and 0002 present and 0003 missing the result is 2, and
    // with no 0001 it is 0.
    if (read == host::CaptureRead::kMissing) return number - 1;
    if (read == host::CaptureRead::kNotACapture) {
      *why = host::CapturePath(dir, number) + ": not a screen capture of " + std::to_string(host::kCaptureBytes) +
             " bytes";
      return -1;
    }
    std::string png = host::CapturePath(dir, number);
    if (!WritePng(png.substr(0, png.size() - 4) + ".png", RenderCapture(capture, font), why)) return -1;
  }
}

}  // namespace vexarun
