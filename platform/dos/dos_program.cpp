// The program path, starting a program in the installer's place, and the
// end of the process.
#include "format/mz_layout.h"
#include "platform/dos/dos_handlers.h"
#include "platform/dos/interrupt.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"
#include "platform/video.h"

// The start-up code's exec call (start.S): 0, or -1 when DOS could not
// load the program. Its arguments are on the stack (regparm(0)).
extern "C" __attribute__((regparm(0))) int32_t DosExec(uint16_t name, uint16_t parameterBlock);
// Linker symbols whose addresses are numbers: the paragraphs of the data
// segment, stack included.
extern "C" char __data_segment_paragraphs[];

namespace {

enum : uint16_t {
  kPspEnvironment = 0x2C,
  kPspFcb1 = 0x5C,
  kPspFcb2 = 0x6C,
  kPspParagraphs = 16,
  // A .COM image is at most 64 KB less the PSP.
  kComLimit = 0xFF00,
  // A child's environment gets its own path behind it.
  kPathParagraphs = 8,
};

char programPath[128];

// The installer's environment segment, from its PSP.
uint16_t EnvironmentSegment() { return PeekWord(gPspSegment, kPspEnvironment); }

uint16_t DataSegment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// INT 21h AH=30h get DOS version. In: AL = 00h. Out: AL = major version (0
// for DOS 1), AH = minor version; BX, CX changed. No carry convention.
uint8_t DosMajorVersion() {
  Registers r = CallRegisters(0x3000);
  DosInterrupt(&r);
  return static_cast<uint8_t>(r.ax);
}

// INT 21h AH=4Ah resize memory block. In: ES = block's segment, BX = new
// size in paragraphs. Out: CF clear; CF set, AX = error code, BX = largest
// size possible.
bool DosResizeBlock(uint16_t segment, uint16_t paragraphs) {
  Registers r = CallRegisters(0x4A00);
  r.bx = paragraphs;
  r.es = segment;
  DosInterrupt(&r);
  return !Carry(r);
}

// INT 21h AH=48h allocate memory, asking for FFFFh paragraphs so that it
// fails. In: BX = paragraphs. Out: CF clear, AX = segment (not expected
// here); CF set, AX = error code, BX = largest free block in paragraphs.
uint16_t DosLargestFreeBlock() {
  Registers r = CallRegisters(0x4800);
  r.bx = 0xFFFF;
  DosInterrupt(&r);
  if (!Carry(r)) {
    // Should DOS hand out 1 MB, give it back: INT 21h AH=49h, ES = segment.
    Registers back = CallRegisters(0x4900);
    back.es = r.ax;
    DosInterrupt(&back);
  }
  return r.bx;
}

// INT 21h AH=4Dh get return code of the last child. In: nothing. Out: AL =
// exit code, AH = how it ended (0 normal, 1 Ctrl-C, 2 critical error, 3
// resident).
uint8_t DosChildExitCode() {
  Registers r = CallRegisters(0x4D00);
  DosInterrupt(&r);
  return static_cast<uint8_t>(r.ax);
}

// INT 21h AH=4Ch terminate with exit code. In: AL = exit code. Does not
// return.
[[noreturn]] void DosExit(uint8_t code) {
  Registers r = CallRegisters(static_cast<uint16_t>(0x4C00 | code));
  DosInterrupt(&r);
  __builtin_unreachable();
}

// Paragraphs the program needs to load (PSP, image and its minimum
// allocation, its environment), or 0 when name is no file DOS can load.
// Looks at the file only: nothing is changed yet.
uint32_t ParagraphsToLoad(const char* name) {
  int16_t file = OpenRead(name);
  if (file < 0) return 0;
  uint8_t head[kMzHeaderSize];
  int16_t got = Read(file, head, sizeof head);
  int32_t size = Seek(file, 0, kSeekEnd);
  Close(file);
  if (got < 0 || size < 0) return 0;
  uint32_t image = static_cast<uint32_t>(size);
  uint32_t extra = 0;
  if (got == sizeof head && IsMzSignature(head, true)) {
    MzLayout mz = ReadMzLayout(head);
    if (mz.imageEnd == 0 || mz.imageEnd < mz.headerBytes || mz.imageEnd > image + kMzPageSize) return 0;
    image = mz.imageEnd - mz.headerBytes;
    extra = mz.minAlloc;
  } else if (image > kComLimit) {
    return 0;
  } else {
    extra = kPspParagraphs;  // the stack a .COM program starts with
  }
  uint16_t environment = PeekWord(static_cast<uint16_t>(EnvironmentSegment() - 1), 3);
  return kPspParagraphs + (image + kParagraphSize - 1) / kParagraphSize + extra + 1u + environment +
         kPathParagraphs;
}

// The exec parameter block of INT 21h AX=4B00h.
struct ExecParameters {
  uint16_t environment;  // 0: a copy of the installer's
  uint16_t tailOffset, tailSegment;
  uint16_t fcb1Offset, fcb1Segment;
  uint16_t fcb2Offset, fcb2Segment;
};

// An empty command tail: length 0, then the carriage return.
const char kEmptyTail[2] = {0, 13};

}  // namespace

const char* ProgramPath() {
  if (programPath[0] != '\0' || DosMajorVersion() < 3) return programPath;
  // The environment strings end with an empty one; then a word count
  // (1) and the program's full path.
  uint16_t env = EnvironmentSegment();
  uint16_t at = 0;
  while (PeekByte(env, at) != 0 && at < 0x7FFF) {
    while (PeekByte(env, at) != 0 && at < 0x7FFF) ++at;
    ++at;
  }
  at = static_cast<uint16_t>(at + 3);
  uint16_t n = 0;
  for (; n < sizeof programPath - 1; ++n) {
    char c = static_cast<char>(PeekByte(env, static_cast<uint16_t>(at + n)));
    if (c == '\0') break;
    programPath[n] = c;
  }
  programPath[n] = '\0';
  return programPath;
}

int16_t RunProgram(const char* name) {
  uint32_t needed = ParagraphsToLoad(name);
  if (needed == 0) return -1;
  // Give DOS back all memory past the data segment; the installer's code
  // and data stay, so a failure here still lets the installer go on.
  uint16_t keep = static_cast<uint16_t>(DataSegment() - gPspSegment +
                                        reinterpret_cast<uintptr_t>(__data_segment_paragraphs));
  if (!DosResizeBlock(gPspSegment, keep) || DosLargestFreeBlock() < needed) return -1;
  // Past this point the program takes the installer's place.
  SyncCursor();
  GiveBackBreaksAndFaults();
  ExecParameters block = {0, NearOffset(kEmptyTail), DataSegment(),
                          kPspFcb1, gPspSegment, kPspFcb2, gPspSegment};
  if (DosExec(NearOffset(name), NearOffset(&block)) != 0) Terminate(2);
  Terminate(DosChildExitCode());
}

void Terminate(int16_t code) {
  SyncCursor();
  GiveBackBreaksAndFaults();
  DosExit(static_cast<uint8_t>(code));
}
