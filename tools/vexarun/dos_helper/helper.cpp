// vexarun's resident key helper for DOSBox runs. Started before the
// installer as
//
//   VEXAHELP KEYS.BIN CAPTURE.BIN RANOUT.FLG
//
// it loads the compiled key script, takes over INT 21h and stays resident.
// The next program that the shell (the helper's parent) starts is the
// installer; calls made by the shell itself always pass. For the installer
// the helper answers AH=07h/08h (read a key) and 0Bh (is a
// key waiting) from the script, with the semantics of the host engine: a
// plain line is typed when a key is read and none is left, a "poll N:"
// line just before the N-th status check. A Ctrl-C found by a status check
// is taken as DOS takes it: with the system's break handler in force (INT
// 23h as the installer's PSP had it at the start) it ends the program;
// with one of the installer's own, the helper issues INT 23h with the
// caller's registers and, when the handler returns with IRET, starts the
// status check again, as DOS does. It appends a screen capture to
// CAPTURE.BIN each time a line is about to be typed and when the run ends
// (AH=4Ch, or AX=4B00h starting a program), and is idle from then on. When
// the installer ends or starts a program with INT 23h or INT 24h not given
// back as its PSP had them, it creates HOOKED.FLG beside the captures. When
// the installer waits for a key and the script has nothing left for it,
// the helper creates RANOUT.FLG and ends the installer with exit code 65,
// first removing the file the installer created and has not closed (it
// makes the installer's files itself, AH=3Ch, to learn their handles).
// When the key script asks for it, every INT 21h and INT 10h call the
// installer makes comes back with every register changed that the call
// does not answer in (helper_start.S), as a BIOS or DOS may leave them.
// File formats: tools/vexarun/dosbox_protocol.h.
#include <stdint.h>

#include "format/little_endian.h"
#include "tools/vexarun/dosbox_protocol.h"

extern "C" void HelperInt21();
extern "C" void HelperInt10();
// INT 21h AX=4B00h (platform/dos/dos_exec.S): path and parameter block in
// the helper's segment; 0, or -1 when the program could not be loaded.
// Its arguments are on the stack (regparm(0)).
extern "C" __attribute__((regparm(0))) int32_t DosExec(uint16_t name, uint16_t parameterBlock);
// The end of the helper's image and .bss; the key script is read in
// behind it and stays resident with it.
extern "C" uint8_t __resident_end[];
// Where the INT 21h entry left the caller's registers (helper_start.S):
// ES, DS, then PUSHAD's EDI ... EAX, then the IRET frame (IP, CS, FLAGS).
extern "C" uint16_t caller_ss;
extern "C" uint32_t caller_esp;

// Read by the interrupt entries (helper_start.S) through CS.
extern "C" {
uint16_t gOldInt21[2];  // offset, segment
uint16_t gOldInt10[2];
uint8_t gArmed;
uint8_t gBusy;        // set by the entry while the helper's own code runs
uint8_t gClobbering;  // the installer runs and its calls come back changed
// The installer's reads and moves, counted while gCounting is set.
uint8_t gCounting;
uint32_t gReadBytes;
uint16_t gReadCalls, gSeekCalls;
}

namespace {

using namespace dosbox_protocol;

enum : uint16_t {
  kColourText = 0xB800,
  kMonochromeText = 0xB000,
  kBiosSegment = 0x0040,
  kBiosVideoMode = 0x49,    // 7: monochrome text at B000h
  kBiosCursor = 0x50,       // page 0: column, row (0-based)
  kBiosCursorStart = 0x61,  // start line; bit 5 hides the cursor
  kScreenBytes = 4000,
  kPathMax = 80,
  // Memory kept free beside the helper for the DOSBox commands of disk
  // lines, which the installer (it takes all memory) would otherwise leave
  // none: a .COM's 64 KB segment and its copy of the environment.
  kReserveParagraphs = 0x1000 + 0x80,
};

// Where the run stands: waiting for the shell to start the installer, the
// installer running, or the run over.
enum RunState : uint8_t { kWaiting, kRunning, kOver };
RunState state;
uint16_t shellPsp;

uint8_t* const script = __resident_end;
uint16_t scriptBytes;
bool scripted;
bool clobber;  // the key script asks for changed registers
bool hasDiskLines;
uint16_t linesLeft;
uint16_t nextLine;  // offset of the next line's header
uint32_t polls;
// The status check starts again after the installer's break handler:
// still the same check.
bool checkAgain;
// The codes typed and not yet read: an offset into script and a count.
uint16_t typedAt, typedLeft;
char keysPath[kPathMax], capturePath[kPathMax], ranOutPath[kPathMax];
// The empty file that stands in for the installer's files on a disk taken out.
char lostPath[kPathMax + 12];

// Answers of HelperDispatch to the INT 21h entry (helper_start.S): AL is
// the answer; or INT 23h is issued and the call starts again.
enum : uint32_t { kAnswer = 0x10000, kIssueBreak = 0x20000 };

uint16_t Near(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value) : "r"(segment), "r"(static_cast<uint32_t>(offset)));
  return value;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
               : : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value) : "memory");
}

// The caller's saved registers, by their offset from caller_esp.
enum : uint16_t { kSavedDs = 2, kSavedDx = 24, kSavedBx = 20, kSavedCx = 28, kSavedAx = 32, kSavedFlags = 40 };

uint16_t SavedWord(uint16_t at) {
  uint16_t base = static_cast<uint16_t>(caller_esp + at);
  return static_cast<uint16_t>(PeekByte(caller_ss, base) | PeekByte(caller_ss, static_cast<uint16_t>(base + 1)) << 8);
}

void SetSavedWord(uint16_t at, uint16_t value) {
  uint16_t base = static_cast<uint16_t>(caller_esp + at);
  PokeByte(caller_ss, base, static_cast<uint8_t>(value));
  PokeByte(caller_ss, static_cast<uint16_t>(base + 1), static_cast<uint8_t>(value >> 8));
}

// INT 21h AH=3Dh open file. In: AL = mode, DS:DX = path. Out: CF clear, AX
// = handle; CF set, AX = error.
int16_t DosOpen(const char* path, uint8_t mode) {
  uint16_t ax = static_cast<uint16_t>(0x3D00 | mode);
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "d"(Near(path)) : "memory");
  return carry ? -1 : static_cast<int16_t>(ax);
}

// INT 21h AH=3Ch create file. In: CX = attribute, DS:DX = path. Out: CF
// clear, AX = handle; CF set, AX = error.
int16_t DosCreate(const char* path) {
  uint16_t ax = 0x3C00;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "c"(0), "d"(Near(path)) : "memory");
  return carry ? -1 : static_cast<int16_t>(ax);
}

// INT 21h AH=3Fh read. In: BX = handle, CX = count, DS:DX = buffer. Out: CF
// clear, AX = bytes read; CF set, AX = error.
int16_t DosRead(int16_t handle, void* buffer, uint16_t count) {
  uint16_t ax = 0x3F00;
  bool carry;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(carry)
               : "b"(handle), "c"(count), "d"(Near(buffer))
               : "memory");
  return carry ? -1 : static_cast<int16_t>(ax);
}

// INT 21h AH=40h write. In: BX = handle, CX = count, segment:DX = data
// (DS is switched to segment for the call). Out: CF clear, AX = bytes
// written; CF set, AX = error.
void DosWrite(int16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  uint16_t ax = 0x4000;
  asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "b"(handle), "c"(count), "d"(offset), "r"(segment)
               : "cc", "memory");
}

// INT 21h AX=4202h move the file pointer to the end. In: BX = handle,
// CX:DX = 0. Out: DX:AX = position; CF set on error.
void DosSeekEnd(int16_t handle) {
  uint16_t ax = 0x4202, dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : "b"(handle), "c"(0) : "cc");
}

// INT 21h AH=3Ch create for the caller: CX = attribute, segment:offset =
// path. Out: CF clear, AX = handle; CF set, AX = error.
uint16_t DosCreateAt(uint16_t segment, uint16_t offset, uint16_t attribute, bool* carry) {
  uint16_t ax = 0x3C00;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax), "=@ccc"(*carry)
               : "c"(attribute), "r"(segment), "d"(offset)
               : "memory");
  return ax;
}

// INT 21h AH=41h delete. In: DS:DX = path.
void DosDelete(const char* path) {
  uint16_t ax = 0x4100;
  asm volatile("int $0x21" : "+a"(ax) : "d"(Near(path)) : "cc", "memory");
}

// INT 21h AH=47h current directory of drive (DL, 1 = A:) into DS:SI, 64
// bytes, without the leading backslash.
void DosCurrentDir(uint8_t drive, char* out) {
  uint16_t ax = 0x4700;
  asm volatile("int $0x21" : "+a"(ax) : "d"(drive), "S"(Near(out)) : "cc", "memory");
}

// INT 21h AH=3Eh close. In: BX = handle. Out: CF set on error.
void DosClose(int16_t handle) {
  uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc");
}

// INT 21h AH=4Ch terminate the current process (the installer) with AL as
// its exit code. Does not return.
[[noreturn]] void DosExit(uint8_t code) {
  asm volatile("int $0x21" : : "a"(0x4C00 | code));
  __builtin_unreachable();
}

uint16_t DataSegment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

void WriteError(const char* text) {
  uint16_t n = 0;
  while (text[n]) ++n;
  DosWrite(2, DataSegment(), Near(text), n);
}

// Appends the screen (B000h in the monochrome mode 7, else B800h) and the
// cursor to the capture file.
void Capture() {
  int16_t file = DosOpen(capturePath, 1);
  if (file < 0) file = DosCreate(capturePath);
  if (file < 0) return;
  DosSeekEnd(file);
  uint16_t text = PeekByte(kBiosSegment, kBiosVideoMode) == 7 ? kMonochromeText : kColourText;
  DosWrite(file, text, 0, kScreenBytes);
  uint8_t cursor[4] = {
      static_cast<uint8_t>(PeekByte(kBiosSegment, kBiosCursor) + 1),
      static_cast<uint8_t>(PeekByte(kBiosSegment, kBiosCursor + 1) + 1),
      static_cast<uint8_t>((PeekByte(kBiosSegment, kBiosCursorStart) & 0x20) ? 0 : 2),
      0,
  };
  DosWrite(file, DataSegment(), Near(cursor), sizeof cursor);
  DosClose(file);
}

// Reserved memory for the disk lines' commands: its segment, 0 for none.
uint16_t reserve;

bool IsDiskLine(uint16_t at) { return Le32(script + at) == kDiskLinePoll; }
uint16_t LineEnd(uint16_t at) { return static_cast<uint16_t>(at + kLineHeaderBytes + Le16(script + at + 4)); }

// The offset of the next line that types, past the disk lines before it;
// *ahead counts those.
uint16_t NextTyping(uint16_t* ahead) {
  uint16_t at = nextLine;
  *ahead = 0;
  while (*ahead < linesLeft && IsDiskLine(at)) {
    at = LineEnd(at);
    ++*ahead;
  }
  return at;
}

bool TypingLineLeft() {
  uint16_t ahead;
  NextTyping(&ahead);
  return ahead < linesLeft;
}

uint32_t NextPoll() {
  uint16_t ahead;
  return Le32(script + NextTyping(&ahead));
}

// INT 21h AH=48h allocate paragraphs (in: BX; out: AX = segment, CF on
// error), AH=49h free (in: ES = segment).
uint16_t DosAllocate(uint16_t paragraphs) {
  uint16_t ax = 0x4800;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "b"(paragraphs) : "memory");
  return carry ? 0 : ax;
}

void DosFree(uint16_t segment) {
  uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es" : "+a"(ax) : "r"(segment) : "cc", "memory");
}

// INT 21h AH=45h duplicate a handle (in: BX; out: AX = new handle), AH=46h
// make handle CX the same as BX.
int16_t DosDuplicate(int16_t handle) {
  uint16_t ax = 0x4500;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "b"(handle) : "memory");
  return carry ? -1 : static_cast<int16_t>(ax);
}

void DosForceDuplicate(int16_t handle, int16_t onto) {
  uint16_t ax = 0x4600;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle), "c"(onto) : "cc", "memory");
}

// INT 21h AH=19h current drive (out: AL, 0 = A:), AH=0Eh select (in: DL).
uint8_t DosCurrentDrive() {
  uint16_t ax = 0x1900;
  asm volatile("int $0x21" : "+a"(ax) : : "cc");
  return static_cast<uint8_t>(ax);
}

void DosSelectDrive(uint8_t drive) {
  uint16_t ax = 0x0E00;
  asm volatile("int $0x21" : "+a"(ax) : "d"(drive) : "cc");
}

// The EXEC parameter block: environment (0: the parent's), command tail
// and the two FCBs as far pointers (offset, segment).
struct ExecBlock {
  uint16_t environment;
  uint16_t tail[2];
  uint16_t fcb1[2];
  uint16_t fcb2[2];
} __attribute__((packed));

// Runs one DOSBox command, "NAME ARGS", as Z:\NAME.COM with " ARGS" as
// its command tail.
void RunDosboxCommand(const char* command, uint16_t length) {
  char path[16] = {'Z', ':', '\\'};
  uint16_t n = 3, i = 0;
  while (i < length && command[i] != ' ' && n < 8 + 3) path[n++] = command[i++];
  const char* com = ".COM";
  for (uint16_t k = 0; k < 5; ++k) path[n++] = com[k];
  static char tail[128];
  static uint8_t fcb[16];
  uint16_t t = 0;
  while (i < length && t < 126) tail[1 + t++] = command[i++];
  tail[0] = static_cast<char>(t);
  tail[1 + t] = '\r';
  ExecBlock block = {0, {Near(tail), DataSegment()}, {Near(fcb), DataSegment()}, {Near(fcb), DataSegment()}};
  DosExec(Near(path), Near(&block));
}

// INT 21h AH=62h get current PSP. In: nothing. Out: BX = its segment.
uint16_t CurrentPsp() {
  uint16_t bx;
  asm volatile("int $0x21" : "=b"(bx) : "a"(0x6200) : "cc");
  return bx;
}

// INT 21h AX=4400h device information. In: BX = handle. Out: DX, bit 7
// set for a device, else bits 0-4 the drive (0 = A:); CF on error.
int16_t HandleDrive(uint16_t handle) {
  uint16_t ax = 0x4400, dx = 0;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(carry) : "b"(handle) : "memory");
  return carry || (dx & 0x80) ? -1 : static_cast<int16_t>(dx & 0x1F);
}

// Closes the current program's files on drive (0 = A:): the handles of its
// PSP beyond the five standard ones (count at PSP offset 32h, the table's
// far pointer at 34h). As on DOS after a disk change, each handle stays
// taken and reads nothing more: it is made an empty file of the helper's
// opened for reading, so that a file the program opens next cannot get its
// number. (DOSBox's NUL would not do: its reads deliver zeros.)
void CloseFilesOn(uint8_t drive) {
  uint16_t psp = CurrentPsp();
  uint16_t count = static_cast<uint16_t>(PeekByte(psp, 0x32) | PeekByte(psp, 0x33) << 8);
  uint16_t offset = static_cast<uint16_t>(PeekByte(psp, 0x34) | PeekByte(psp, 0x35) << 8);
  uint16_t segment = static_cast<uint16_t>(PeekByte(psp, 0x36) | PeekByte(psp, 0x37) << 8);
  for (uint16_t h = 5; h < count; ++h)
    if (PeekByte(segment, static_cast<uint16_t>(offset + h)) != 0xFF && HandleDrive(h) == drive) {
      DosClose(static_cast<int16_t>(h));
      // The lowest free handle, most often h itself.
      int16_t lost = DosOpen(lostPath, 0);
      if (lost >= 0 && lost != static_cast<int16_t>(h)) {
        DosForceDuplicate(lost, static_cast<int16_t>(h));
        DosClose(lost);
      }
    }
}

// A disk line: the installer's files on the drive closed, the commands run
// with the helper's reserved memory and the standard output on NUL
// (DOSBox's commands report what they did), and the current drive what it
// was, once it is mounted again.
void ChangeDisk(uint16_t at) {
  uint8_t drive = DosCurrentDrive();
  CloseFilesOn(static_cast<uint8_t>(script[at + kLineHeaderBytes] - 'A'));
  int16_t saved = DosDuplicate(1);
  int16_t nul = DosOpen("NUL", 1);
  if (nul >= 0) {
    DosForceDuplicate(nul, 1);
    DosClose(nul);
  }
  if (reserve) DosFree(reserve);
  const char* codes = reinterpret_cast<const char*>(script + at + kLineHeaderBytes);
  uint16_t count = Le16(script + at + 4);
  for (uint16_t start = 1, end = 1; end < count; start = ++end) {
    while (end < count && codes[end] != '\0') ++end;
    RunDosboxCommand(codes + start, static_cast<uint16_t>(end - start));
  }
  reserve = DosAllocate(kReserveParagraphs);
  if (saved >= 0) {
    DosForceDuplicate(saved, 1);
    DosClose(saved);
  }
  DosSelectDrive(drive);
}

// Changes the disks that the disk lines before the next typing line ask
// for, takes a capture, then types that line.
void TypeNextLine() {
  while (IsDiskLine(nextLine)) {
    ChangeDisk(nextLine);
    nextLine = LineEnd(nextLine);
    --linesLeft;
  }
  Capture();
  typedLeft = Le16(script + nextLine + 4);
  typedAt = static_cast<uint16_t>(nextLine + kLineHeaderBytes);
  nextLine = static_cast<uint16_t>(typedAt + typedLeft);
  --linesLeft;
}

uint8_t TakeTyped() {
  --typedLeft;
  return script[typedAt++];
}

// The file name beside the captures, in path (kPathMax + 12 bytes).
void BesideCaptures(const char* name, char* path) {
  uint16_t n = 0, folder = 0;
  for (; capturePath[n]; ++n) {
    path[n] = capturePath[n];
    if (path[n] == '\\') folder = static_cast<uint16_t>(n + 1);
  }
  for (n = 0; name[n]; ++n) path[folder + n] = name[n];
  path[folder + n] = '\0';
}

// READS.BIN beside the captures: the bytes the installer's reads
// delivered (32 bits), its reads and its moves (16 bits each).
void WriteReadCounts() {
  char path[kPathMax + 12];
  BesideCaptures("READS.BIN", path);
  int16_t file = DosCreate(path);
  if (file < 0) return;
  uint8_t counts[8];
  PutLe32(counts, gReadBytes);
  PutLe16(counts + 4, gReadCalls);
  PutLe16(counts + 6, gSeekCalls);
  DosWrite(file, DataSegment(), Near(counts), sizeof counts);
  DosClose(file);
}

// The run ends: the last capture and the counts, and the helper stays out
// of the way of whatever runs next.
void EndOfRun() {
  gClobbering = 0;
  gCounting = 0;
  Capture();
  WriteReadCounts();
  state = kOver;
  gArmed = 0;
}

uint32_t Answer(uint8_t al) { return kAnswer | al; }

// The file the installer created last and has not closed: its handle (-1
// for none) and its full path, so that a run whose key script ends while
// the file is half written removes it, as Esc at a disk prompt would.
int16_t madeHandle = -1;
char madePath[3 + 64 + 1 + kPathMax];

// AH=3Ch from the installer, made by the helper so that it learns the
// handle: AX and the carry flag go into the caller's saved registers.
uint32_t CreateForInstaller() {
  uint16_t segment = SavedWord(kSavedDs), offset = SavedWord(kSavedDx);
  bool carry;
  uint16_t ax = DosCreateAt(segment, offset, SavedWord(kSavedCx), &carry);
  SetSavedWord(kSavedAx, ax);
  uint16_t flags = SavedWord(kSavedFlags);
  SetSavedWord(kSavedFlags, static_cast<uint16_t>(carry ? flags | 1 : flags & ~1));
  if (carry) return Answer(static_cast<uint8_t>(ax));
  madeHandle = static_cast<int16_t>(ax);
  char name[kPathMax];
  uint16_t n = 0;
  for (; n < kPathMax - 1 && PeekByte(segment, static_cast<uint16_t>(offset + n)) != 0; ++n)
    name[n] = static_cast<char>(PeekByte(segment, static_cast<uint16_t>(offset + n)));
  name[n] = '\0';
  uint16_t at = 0;
  if (name[0] == '\0' || name[1] != ':') {
    uint8_t drive = DosCurrentDrive();
    madePath[at++] = static_cast<char>('A' + drive);
    madePath[at++] = ':';
    if (name[0] != '\\') {
      madePath[at++] = '\\';
      DosCurrentDir(static_cast<uint8_t>(drive + 1), madePath + at);
      while (madePath[at]) ++at;
      if (madePath[at - 1] != '\\') madePath[at++] = '\\';
    }
  }
  for (uint16_t i = 0; i <= n; ++i) madePath[at + i] = name[i];
  return Answer(static_cast<uint8_t>(ax));
}

// AH=3Eh from the installer: the file made last is done with once closed.
void NoteClose() {
  if (static_cast<int16_t>(SavedWord(kSavedBx)) == madeHandle) madeHandle = -1;
}

[[noreturn]] void KeysRanOut() {
  EndOfRun();
  if (madeHandle >= 0) {
    DosClose(madeHandle);
    DosDelete(madePath);
  }
  int16_t flag = DosCreate(ranOutPath);
  if (flag >= 0) DosClose(flag);
  DosExit(kExitKeysRanOut);
}

// The 4 bytes at segment:offset, a vector (offset, then segment): in the
// table at 0000h, or as the PSP keeps INT 23h (offset 0Eh) and INT 24h
// (12h) from the program's start.
uint32_t FarWord(uint16_t segment, uint16_t offset) {
  uint32_t v = 0;
  for (uint16_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(PeekByte(segment, static_cast<uint16_t>(offset + i))) << (8 * i);
  return v;
}

bool OwnBreakHandler(uint16_t psp) { return FarWord(0, 0x23 * 4) != FarWord(psp, 0x0E); }

// HOOKED.FLG when INT 23h or INT 24h is not what the installer found.
void CheckVectorsGivenBack(uint16_t psp) {
  if (!OwnBreakHandler(psp) && FarWord(0, 0x24 * 4) == FarWord(psp, 0x12)) return;
  char path[kPathMax + 12];
  BesideCaptures("HOOKED.FLG", path);
  int16_t flag = DosCreate(path);
  if (flag >= 0) DosClose(flag);
}

uint32_t ReadKey() {
  while (typedLeft == 0) {
    if (!TypingLineLeft() || NextPoll() != 0) KeysRanOut();
    TypeNextLine();
  }
  return Answer(TakeTyped());
}

uint32_t KeyStatus(uint16_t psp) {
  if (!checkAgain) {
    ++polls;
    // A poll line whose check went by while the line before it waited
    // for a prompt is typed at this one.
    uint32_t next = TypingLineLeft() ? NextPoll() : 0;
    if (next != 0 && next <= polls) TypeNextLine();
  }
  checkAgain = false;
  if (typedLeft != 0 && script[typedAt] == 3) {
    TakeTyped();
    if (OwnBreakHandler(psp)) {
      checkAgain = true;
      return kIssueBreak;
    }
    // The system's break handling ends the program.
    EndOfRun();
    DosExit(0);
  }
  return Answer(typedLeft != 0 ? 0xFF : 0x00);
}

// Copies the next blank-separated word of the command tail (PSP offset
// 81h on, ended by a carriage return) into out; returns the offset behind it.
uint16_t NextWord(uint16_t at, char* out) {
  auto c = [](uint16_t i) { return static_cast<char>(PeekByte(DataSegment(), i)); };
  while (at < 0x100 && (c(at) == ' ' || c(at) == '\t')) ++at;
  uint16_t n = 0;
  while (at < 0x100 && c(at) != ' ' && c(at) != '\t' && c(at) != '\r' && n < kPathMax - 1)
    out[n++] = c(at++);
  out[n] = '\0';
  return at;
}

bool LoadScript() {
  int16_t file = DosOpen(keysPath, 0);
  if (file < 0) return false;
  int16_t got = DosRead(file, script, kMaxKeysBytes);
  DosClose(file);
  if (got < kKeysHeaderBytes || script[0] != 'V' || script[1] != 'X' || script[2] != 'K' ||
      script[3] != '1')
    return false;
  scriptBytes = static_cast<uint16_t>(got);
  scripted = script[4] != 0;
  clobber = (script[kOptionsAt] & kClobberRegisters) != 0;
  linesLeft = Le16(script + 6);
  nextLine = kKeysHeaderBytes;
  // Every line must lie within what was read.
  uint16_t at = kKeysHeaderBytes;
  for (uint16_t i = 0; i < linesLeft; ++i) {
    if (at + kLineHeaderBytes > scriptBytes) return false;
    hasDiskLines = hasDiskLines || IsDiskLine(at);
    at = LineEnd(at);
    if (at > scriptBytes) return false;
  }
  return true;
}

// INT 21h AH=35h get an interrupt vector (in: AL = number; out: ES:BX),
// then AH=25h set it (in: AL = number, DS:DX = handler).
void Hook(uint8_t vector, uint16_t* old, void (*handler)()) {
  uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset) : "a"(0x3500 | vector) : "cc");
  old[0] = offset;
  old[1] = segment;
  uint16_t ax = static_cast<uint16_t>(0x2500 | vector);
  asm volatile("int $0x21" : "+a"(ax) : "d"(Near(reinterpret_cast<const void*>(handler))) : "cc");
}

// INT 21h AH=4Ah resize the helper's own block (ES = its PSP) to
// paragraphs, so that the reserve can be allocated beside it.
void ShrinkTo(uint16_t paragraphs) {
  uint16_t ax = 0x4A00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(paragraphs) : "cc", "memory");
}

// INT 21h AH=49h free the environment block (ES = its segment, from PSP
// offset 2Ch), then AX=3100h stay resident with DX paragraphs.
[[noreturn]] void StayResident() {
  uint16_t env = static_cast<uint16_t>(PeekByte(DataSegment(), 0x2C) |
                                       PeekByte(DataSegment(), 0x2D) << 8);
  uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax) : "r"(env) : "cc", "memory");
  uint16_t paragraphs =
      static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__resident_end) + scriptBytes + 15) / 16);
  ShrinkTo(paragraphs);
  if (hasDiskLines) reserve = DosAllocate(kReserveParagraphs);
  asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
  __builtin_unreachable();
}


}  // namespace

// Called from helper_start.S with AX on the stack.
extern "C" __attribute__((regparm(0))) uint32_t HelperDispatch(uint16_t ax) {
  uint16_t psp = CurrentPsp();
  if (psp == shellPsp) {
    if (state == kWaiting && ax == 0x4B00) {
      state = kRunning;
      gClobbering = clobber;
      gCounting = 1;
    }
    return 0;
  }
  if (state != kRunning) return 0;
  uint8_t function = static_cast<uint8_t>(ax >> 8);
  if (function == 0x4C || (function == 0x4B && (ax & 0xFF) == 0)) {
    CheckVectorsGivenBack(psp);
    EndOfRun();
    return 0;
  }
  if (function == 0x3C) return CreateForInstaller();
  if (function == 0x3E) {
    NoteClose();
    return 0;
  }
  if (!scripted || function == 0x4B) return 0;
  return function == 0x0B ? KeyStatus(psp) : ReadKey();
}

extern "C" void HelperMain() {
  uint16_t at = NextWord(0x81, keysPath);
  at = NextWord(at, capturePath);
  NextWord(at, ranOutPath);
  if (!ranOutPath[0]) {
    WriteError("usage: VEXAHELP KEYS.BIN CAPTURE.BIN RANOUT.FLG\r\n");
    return;
  }
  if (!LoadScript()) {
    WriteError("VEXAHELP: ");
    WriteError(keysPath);
    WriteError(": not a compiled key script\r\n");
    return;
  }
  if (hasDiskLines) {
    BesideCaptures("LOST.BIN", lostPath);
    int16_t lost = DosCreate(lostPath);
    if (lost >= 0) DosClose(lost);
  }
  // The shell that started the helper: PSP offset 16h, the parent's PSP.
  shellPsp = static_cast<uint16_t>(PeekByte(DataSegment(), 0x16) | PeekByte(DataSegment(), 0x17) << 8);
  state = kWaiting;
  gArmed = 1;
  Hook(0x21, gOldInt21, HelperInt21);
  if (clobber) Hook(0x10, gOldInt10, HelperInt10);
  StayResident();
}
