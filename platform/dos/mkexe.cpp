// mkexe: turns a real-mode load image into an MZ program. A host tool of
// the DOS build.
//
//   mkexe IMAGE OUT.EXE [MAX-BYTES MAX-MEMORY]
//
// With the two limits, a program longer than MAX-BYTES or needing more than
// MAX-MEMORY bytes of free memory to start is not written: mkexe names the
// figure and fails, and with it the build.
//
// The image starts with a short jump and, at offset 4, a layout table
// ("VXLT", then 16-bit words: the data segment in paragraphs from the image
// start, the bytes of the data segment held in the image, the start-up
// stack wanted past the image, the entry offset, the paragraphs of the data
// segment at run time, 0 when it needs nothing beyond the image). The header is the 28-byte
// fixed part padded to two paragraphs, with no relocations (the code finds
// its data segment in SS) and the relocation table offset 1Ch, so that a
// payload can be placed from byte 28 on. SS:SP points at the start-up stack,
// which the minimum allocation covers; the maximum allocation asks for all
// memory, as DOS programs do.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/mz_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum { kHeaderBytes = 32, kTableAt = 4 };

uint16_t Get16(const Bytes& b, size_t at) { return Le16(b.data() + at); }

void Put16(Bytes* b, size_t at, uint32_t v) { PutLe16(b->data() + at, static_cast<uint16_t>(v)); }

int Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "mkexe: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: mkexe IMAGE OUT.EXE [MAX-BYTES MAX-MEMORY]\n");
    return 64;
  }
  std::string in = argv[1], out = argv[2];
  unsigned long maxBytes = argc == 5 ? std::strtoul(argv[3], nullptr, 10) : 0;
  unsigned long maxMemory = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 0;
  std::ifstream file(in, std::ios::binary);
  if (!file) return Fail(in, "cannot be read");
  Bytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (image.size() < kTableAt + 14 || std::string(image.begin() + kTableAt, image.begin() + kTableAt + 4) != "VXLT")
    return Fail(in, "no layout table at offset 4");
  uint32_t dataParagraph = Get16(image, kTableAt + 4);
  uint32_t dataInImage = Get16(image, kTableAt + 6);
  uint32_t startStack = Get16(image, kTableAt + 8);
  uint32_t entry = Get16(image, kTableAt + 10);
  uint32_t dataParagraphs = Get16(image, kTableAt + 12);
  uint32_t imageEnd = dataParagraph * 16 + dataInImage;
  // objcopy leaves out the zero bytes that end .data; give them back.
  if (image.size() > imageEnd) return Fail(in, "the image is longer than its layout table says");
  image.resize(imageEnd, 0);
  if (image.size() > 0x7FFF0) return Fail(in, "the image is too large for a DOS program");

  uint32_t sp = (dataInImage + 1) / 2 * 2 + startStack;
  if (sp > 0xFFFE) return Fail(in, "the start-up stack does not fit in the data segment");
  uint32_t loaded = (imageEnd + 15) / 16 * 16;  // DOS loads whole paragraphs
  uint32_t stackEnd = dataParagraph * 16 + sp;
  uint32_t minAlloc = stackEnd > loaded ? (stackEnd - loaded + 15) / 16 : 0;

  Bytes exe(kHeaderBytes + image.size(), 0);
  std::copy(image.begin(), image.end(), exe.begin() + kHeaderBytes);
  exe[kMzSignature] = 'M';
  exe[kMzSignature + 1] = 'Z';
  PutMzFileEnd(exe.data(), static_cast<uint32_t>(exe.size()));
  Put16(&exe, kMzRelocationCount, 0);
  Put16(&exe, kMzHeaderParagraphs, kHeaderBytes / kParagraphSize);
  Put16(&exe, kMzMinAlloc, minAlloc);
  Put16(&exe, kMzMaxAlloc, 0xFFFF);
  Put16(&exe, kMzInitialSs, dataParagraph);
  Put16(&exe, kMzInitialSp, sp);
  Put16(&exe, kMzInitialIp, entry);
  Put16(&exe, kMzInitialCs, 0);
  Put16(&exe, kMzRelocationOffset, kMzHeaderSize);

  // What DOS must have free to start it: the PSP, the code and the whole
  // data segment (or the image and its start-up stack).
  uint32_t needed = 256 + std::max(dataParagraph * 16 + dataParagraphs * 16, loaded + minAlloc * 16);
  if (maxBytes && exe.size() > maxBytes)
    return Fail(out, std::to_string(exe.size()) + " bytes, more than the limit of " + std::to_string(maxBytes));
  if (maxMemory && needed > maxMemory)
    return Fail(out, "needs " + std::to_string(needed) + " bytes of memory to start, more than the limit of " +
                         std::to_string(maxMemory));

  MzLayout layout;
  if (CheckMzLayout(exe.data(), static_cast<uint32_t>(exe.size()), &layout) != MzFault::kNone)
    return Fail(out, "the MZ header written does not describe the file");
  std::string temp = out + ".tmp";
  {
    std::ofstream o(temp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
    if (!o) return Fail(temp, "cannot be written");
  }
  if (std::rename(temp.c_str(), out.c_str()) != 0) return Fail(out, "cannot be written");
  std::printf("mkexe: %s: %zu bytes (code %u, data in the image %u, header %u); needs %u bytes (%u KB) of free "
              "conventional memory\n",
              out.c_str(), exe.size(), dataParagraph * 16, dataInImage, kHeaderBytes, needed, (needed + 1023) / 1024);
  return 0;
}
