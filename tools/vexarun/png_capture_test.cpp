// Captures as pictures: cells, colours, the ninth column, the cursor, the
// PNG file read back with libpng, and vexarun --png as a user runs it.
#include "tools/vexarun/png_capture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using namespace vexarun;

// A font whose every glyph row differs: code c, row y is c + 37 y, so that
// both the first and the last pixel column take both values somewhere.
CellFont TestFont() {
  CellFont f;
  // The cast wraps at 256: code 200, row 15 is 200 + 555 = 755, stored as 243.
  for (int c = 0; c < 256; ++c)
    for (int y = 0; y < 16; ++y) f.rows[c][y] = static_cast<uint8_t>(c + 37 * y);
  return f;
}

// A capture of blanks in 07h with the cursor at (column, row) in shape.
std::string Blank(int column = 1, int row = 1, int shape = 0) {
  std::string s;
  // 2000 cells of two bytes make 4000; the four bytes added below complete the 4004 of a capture.
  // RenderCapture would draw a shorter string all black.
  for (int i = 0; i < 2000; ++i) s += std::string(" \x07", 2);
  // Column, row and shape must stand in this order, at bytes 4000 to 4002, where RenderCapture
  // reads them.
  s += static_cast<char>(column);
  s += static_cast<char>(row);
  s += static_cast<char>(shape);
  s += '\0';
  return s;
}

// Columns and rows count from 1, as in the cursor bytes. Cell (80, 25) is at (24 * 80 + 79) * 2 =
// 3998, the last cell before the cursor bytes.
void Put(std::string* capture, int column, int row, uint8_t code, uint8_t attribute) {
  size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
  (*capture)[at] = static_cast<char>(code);
  (*capture)[at + 1] = static_cast<char>(attribute);
}

// The cell counts from 1, but x (0 to 8) and y (0 to 15) count from 0. The last pixel, (80, 25, 8,
// 15), is 399 * 720 + 719 = 287999.
uint8_t Pixel(const std::vector<uint8_t>& p, int column, int row, int x, int y) {
  return p[static_cast<size_t>(((row - 1) * 16 + y) * kPictureWidth + (column - 1) * 9 + x)];
}

struct Picture {
  uint32_t width = 0, height = 0;
  int depth = 0, type = 0;
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> pixels;  // one palette index each
};

// A file that cannot be opened gives an empty Picture, and a libpng error gives what was read
// until then; neither stops the test here, so callers must compare the result.
Picture ReadPng(const std::string& path) {
  Picture pic;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return pic;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    pic.width = png_get_image_width(png, info);
    pic.height = png_get_image_height(png, info);
    pic.depth = png_get_bit_depth(png, info);
    pic.type = png_get_color_type(png, info);
    png_colorp colours;
    int n = 0;
    if (png_get_PLTE(png, info, &colours, &n))
      for (int i = 0; i < n; ++i) pic.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    // Makes libpng spread the packed 4-bit indices to one byte each without scaling them. It must
    // be set before the first row is read, since row has room for one byte per pixel.
    png_set_packing(png);
    std::vector<uint8_t> row(pic.width);
    for (uint32_t y = 0; y < pic.height; ++y) {
      png_read_row(png, row.data(), nullptr);
      pic.pixels.insert(pic.pixels.end(), row.begin(), row.end());
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  return pic;
}

TEST(PngCapture, CellsAreDrawnAsTheVgaTextModeShowsThem) {
  CellFont font = TestFont();
  std::string capture = Blank();
  // The expected colours are written out by hand instead of being computed from the attribute, so
  // a wrong mask in DrawCell cannot hide in the test as well.
  struct Case {
    int column, row;
    uint8_t code, attribute;
    uint8_t fg, bg;
    bool ninthRepeatsEighth;
  } cases[] = {
      {1, 1, 'A', 0x1E, 0xE, 0x1, false},   // yellow on blue
      {2, 1, 0xC0, 0x4F, 0xF, 0x4, true},   // first line-drawing code
      {3, 1, 0xC4, 0x07, 0x7, 0x0, true},
      {4, 1, 0xDF, 0x70, 0x0, 0x7, true},   // last line-drawing code
      {5, 1, 0xBF, 0x2A, 0xA, 0x2, false},  // just before them
      {6, 1, 0xE0, 0x3B, 0xB, 0x3, false},  // just after them
      {7, 1, 0xB1, 0x9C, 0xC, 0x1, false},  // blink bit: background 1, not 9
      {80, 25, 0xDB, 0xF1, 0x1, 0x7, true},
  };
  // All cases share one capture. Seven lie side by side in the first row, and (80, 25) reaches the
  // last cell of the picture.
  for (const Case& c : cases) Put(&capture, c.column, c.row, c.code, c.attribute);
  std::vector<uint8_t> p = RenderCapture(capture, font);
  ASSERT_EQ(p.size(), 720u * 400u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (int y = 0; y < 16; ++y) {
      uint8_t bits = font.rows[c.code][y];
      for (int x = 0; x < 8; ++x) ASSERT_EQ(Pixel(p, c.column, c.row, x, y), (bits & (0x80 >> x)) ? c.fg : c.bg);
      // The font gives both outcomes: C0h has C0h in row 0, low bit clear, so background, and E5h
      // in row 1, low bit set, so foreground. 'A' is 41h in row 0, low bit set, and still must
      // show background.
      uint8_t ninth = c.ninthRepeatsEighth && (bits & 1) ? c.fg : c.bg;
      ASSERT_EQ(Pixel(p, c.column, c.row, 8, y), ninth) << "row " << y;
    }
  }
  // Any other cell: a blank in 07h, its glyph grey on black.
  for (int y = 0; y < 16; ++y) {
    // Row 0 of the space is 20h, so only x = 2 is grey there.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(p, 40, 12, x, y), (font.rows[' '][y] & (0x80 >> x)) ? 7 : 0);
    // Row 1 of the space is 45h with its low bit set, yet the ninth column stays black because 20h
    // is no line-drawing code.
    EXPECT_EQ(Pixel(p, 40, 12, 8, y), 0);
  }
}

TEST(PngCapture, CursorIsTheUnderlineOfItsCellWhenShown) {
  CellFont blank;
  // With no glyph pixels at all, whatever differs from a background must be the cursor.
  std::memset(blank.rows, 0, sizeof blank.rows);
  for (int shape : {0, 2}) {
    std::string capture = Blank(17, 9, shape);
    // Foreground 0xA on background 1 sets this cell apart from the 07h blanks, so the cursor's
    // colour has to come from its own cell.
    Put(&capture, 17, 9, ' ', 0x1A);
    std::vector<uint8_t> p = RenderCapture(capture, blank);
    int lit = 0;
    // 0 is the background of the blanks and 1 that of the cursor's cell. Counting the rest over
    // the whole picture also finds a cursor drawn in the wrong place: two lines of nine pixels
    // make 18, a hidden one 0.
    for (uint8_t v : p) lit += v != 0 && v != 1;
    EXPECT_EQ(lit, shape ? 2 * 9 : 0) << "shape " << shape;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x)
        EXPECT_EQ(Pixel(p, 17, 9, x, y), shape && (y == 13 || y == 14) ? 0xA : 0x1) << x << "," << y;
  }
}

TEST(PngCapture, FileIsA4BitPalettePngOfThePicture) {
  std::string capture = Blank(3, 4, 2);
  // Code and attribute both run through 0 to 255, so each of the 16 colours occurs as a
  // foreground. The cells fill three rows and 16 columns of the fourth; the cursor at (3, 4) sits
  // on cell 242.
  for (int i = 0; i < 256; ++i) Put(&capture, 1 + i % 80, 1 + i / 80, static_cast<uint8_t>(i), static_cast<uint8_t>(i));
  std::vector<uint8_t> p = RenderCapture(capture, TestFont());
  std::string path = testing_support::ScratchDir() + "/0001.png";
  std::string why;
  ASSERT_TRUE(WritePng(path, p, &why)) << why;
  Picture pic = ReadPng(path);
  EXPECT_EQ(pic.width, 720u);
  EXPECT_EQ(pic.height, 400u);
  EXPECT_EQ(pic.depth, 4);
  EXPECT_EQ(pic.type, PNG_COLOR_TYPE_PALETTE);
  // Spelled out again rather than taken from kVgaPalette, so that a changed entry in that table
  // fails here.
  const std::vector<std::array<uint8_t, 3>> vga = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(pic.palette, vga);
  // Swapped halves in the packed bytes would show up here, as neighbouring pixels would trade
  // places.
  EXPECT_TRUE(pic.pixels == p);
  // The folder does not exist, so opening the temporary file fails; the message must still name
  // the final path, without ".part".
  EXPECT_FALSE(WritePng("/nonexistent/0001.png", p, &why));
  EXPECT_EQ(why, "/nonexistent/0001.png: cannot be written");
}

TEST(PngCapture, VexarunWritesAPictureBesideEachCapture) {
  CellFont font;
  std::string why;
  // The expected pictures need the console font, so the test is skipped on a machine where it
  // cannot be loaded.
  if (!LoadConsoleFont(kDefaultConsoleFont, &font, &why)) GTEST_SKIP() << kDefaultConsoleFont << ": " << why;
  std::string dir = testing_support::ScratchDir();
  pack::Payload payload;
  payload.files = {testing_support::DatedFile("README.TXT", testing_support::Text(3000, 1))};
  testing_support::WriteFile(dir + "/INSTALL.EXE", testing_support::Installer(payload));
  std::string keys = "ENTER\nENTER\nENTER\nESC\n";
  testing_support::WriteFile(dir + "/keys.txt", testing_support::Bytes(keys.begin(), keys.end()));
  std::filesystem::create_directories(dir + "/c");
  testing_support::ProcessResult r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--keys", dir + "/keys.txt", "--screens",
                                              dir + "/s", "--png", "--drive", "C=" + dir + "/c", "--start", "C:\\",
                                              dir + "/INSTALL.EXE"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> names = testing_support::Names(dir + "/s");
  // Five captures with three files each. An exact count also shows that no ".part" file stayed
  // behind.
  ASSERT_EQ(names.size(), 15u);
  for (int n = 1; n <= 5; ++n) {
    char base[16];
    std::snprintf(base, sizeof base, "/s/%04d", n);
    testing_support::Bytes scr = testing_support::ReadFile(dir + base + ".scr");
    Picture pic = ReadPng(dir + base + ".png");
    EXPECT_EQ(pic.width, 720u);
    // The expected picture is drawn afresh from the .scr file, so this checks that each PNG
    // belongs to the capture of its own number.
    EXPECT_TRUE(pic.pixels == RenderCapture(std::string(scr.begin(), scr.end()), font)) << base;
  }
  // Without --screens there is no folder to put pictures in; the run must end with kExitUsage, 64.
  r = testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--keys", dir + "/keys.txt", "--png", dir + "/INSTALL.EXE"});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err, "vexarun: --png requires --screens (see vexarun --help)\n");
}

}  // namespace
