// The program's entry in real mode, called by the start-up code once the
// segments, the stack and .bss are ready: it starts the console and hands
// the command line to the program (platform/program_main.h).
#include "platform/command_tail.h"
#include "platform/dos/dos_video.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"
#include "platform/program_main.h"
#include "platform/video.h"

namespace {

enum : uint16_t { kPspTailLength = 0x80, kPspTail = 0x81, kTailMax = 127, kMaxArgs = 64 };

char tail[kTailMax + 1];
const char* args[kMaxArgs];

// Copies the PSP's command tail (a length byte, then the text and a
// carriage return) into tail, NUL-terminated.
void CopyCommandTail() {
  uint16_t length = PeekByte(gPspSegment, kPspTailLength);
  if (length > kTailMax) length = kTailMax;
  uint16_t n = 0;
  for (; n < length; ++n) {
    char c = static_cast<char>(PeekByte(gPspSegment, static_cast<uint16_t>(kPspTail + n)));
    if (c == '\r') break;
    tail[n] = c;
  }
  tail[n] = '\0';
}

}  // namespace

uint16_t gPspSegment;

extern "C" [[noreturn]] void DosMain() {
  StartVideo();
  StartConsole();
  CopyCommandTail();
  args[0] = ProgramPath();
  int16_t argc = SplitCommandTail(tail, args, kMaxArgs);
  Terminate(ProgramMain(argc, args));
}
