// A screen capture as a file, as both engines write it and vexarun and the
// tests read it. NNNN.scr holds the 4,004 bytes of a capture: the 80 x 25
// cells of colour text memory (character, attribute), then the cursor's
// column (1-80), row (1-25), shape (0 hidden, 2 normal) and 0. NNNN.txt
// beside it holds its characters as 25 lines of UTF-8.
#ifndef VEXA_PLATFORM_HOST_CAPTURE_FILE_H
#define VEXA_PLATFORM_HOST_CAPTURE_FILE_H

#include <string>

namespace host {

enum { kCaptureBytes = 4004 };

// The characters of a capture as 25 lines of UTF-8, each ended by '\n'.
std::string CaptureText(const std::string& capture);

// dir/NNNN.scr, number from 1.
std::string CapturePath(const std::string& dir, int number);

// Writes capture as dir/NNNN.scr and its text as dir/NNNN.txt.
void WriteCaptureFiles(const std::string& dir, int number, const std::string& capture);

enum class CaptureRead : int { kRead, kMissing, kNotACapture };
// Reads dir/NNNN.scr into capture: kMissing when it cannot be read,
// kNotACapture when it does not hold kCaptureBytes.
CaptureRead ReadCaptureFile(const std::string& dir, int number, std::string* capture);

}  // namespace host

#endif
