/*
 * Turns a screen capture held as a string of bytes into a pair of files, and reads the binary one
 * back. Writer and reader build the name through the same helper, so a number leads back to the
 * capture stored under it. The text is derived from the capture alone.
 */
#include "platform/host/capture_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host_common/cp437.h"

namespace host {
namespace {

enum { kColumns = 80, kRows = 25 };

std::string Base(const std::string& dir, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "/%04d", number);
  return dir + name;
}

}  // namespace

std::string CaptureText(const std::string& capture) {
  std::string text;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      // Two bytes a cell, character first: row 1, column 0 is at byte 160. Cells behind the end of
      // a short capture become spaces, so the text keeps its 25 lines.
      size_t at = static_cast<size_t>(row * kColumns + col) * 2;
      text += Cp437Glyph(at < capture.size() ? static_cast<uint8_t>(capture[at]) : ' ');
    }
    text += '\n';
  }
  return text;
}

std::string CapturePath(const std::string& dir, int number) { return Base(dir, number) + ".scr"; }

void WriteCaptureFiles(const std::string& dir, int number, const std::string& capture) {
  std::string base = Base(dir, number);
  std::ofstream(base + ".scr", std::ios::binary) << capture;
  std::ofstream(base + ".txt", std::ios::binary) << CaptureText(capture);
}

CaptureRead ReadCaptureFile(const std::string& dir, int number, std::string* capture) {
  std::ifstream in(CapturePath(dir, number), std::ios::binary);
  if (!in) return CaptureRead::kMissing;
  capture->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return CaptureRead::kMissing;
  // On kNotACapture the bytes read stay in capture.
  return capture->size() == kCaptureBytes ? CaptureRead::kRead : CaptureRead::kNotACapture;
}

}  // namespace host
