#include "tools/vexarun/png_capture.h"

#include "host_common/os/os.h"
#include "platform/host/capture_file.h"
#include "tools/vexarun/png_encoder.h"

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
  if (pixels.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight) {
    *why = path + ": not a whole picture";
    return false;
  }
  PalettePicture picture;
  picture.width = kPictureWidth;
  picture.height = kPictureHeight;
  picture.depth = 4;
  for (const uint8_t* colour : kVgaPalette) picture.palette.insert(picture.palette.end(), colour, colour + 3);
  // Four bits per pixel: two palette indices in each byte, the left one high.
  picture.rows.resize(pixels.size() / 2);
  for (size_t i = 0; i < picture.rows.size(); ++i)
    picture.rows[i] = static_cast<uint8_t>(pixels[2 * i] << 4 | (pixels[2 * i + 1] & 0x0F));
  std::string file = EncodePng(picture);
  // Written whole under another name, then renamed: no half picture is
  // ever left under the capture's name.
  std::string temp = path + ".part";
  int fd = file.empty() ? -1 : os::CreateTruncate(temp);
  bool ok = fd >= 0 && os::Write(fd, file.data(), file.size()) == static_cast<int64_t>(file.size());
  if (fd >= 0 && !os::Close(fd)) ok = false;
  if (ok && os::Rename(temp, path)) return true;
  if (fd >= 0) os::Remove(temp);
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
