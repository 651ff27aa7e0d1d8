// The install run: the frame, the lookup, the dialogue, the copy phase with
// its progress list, the teardown and the hand-over to "CONFIG.EXE".
#include "installer/install_run.h"

#include "format/dos_path_limit.h"
#include "format/payload_rules.h"
#include "installer/dialogue.h"
#include "installer/folder_place.h"
#include "installer/installed_paths.h"
#include "installer/product_texts.h"
#include "payload/payload.h"
#include "platform/console.h"
#include "platform/dos_services.h"
#include "screen/backdrop.h"

namespace {

// Both bars are exactly 80 characters; the title bar's text is centred
// (with the default texts: 20 blanks, 40 characters, 20 blanks).
const char kStatusBar[] =
    " Enter - Continue  ESC - Exit                                                   ";
static_assert(sizeof kStatusBar == 81, "the bar is 80 wide");

// The window row that a completed file line must not reach: file lines
// stay on rows 5 to 11.
enum { kListEndRow = 12 };
// Keys taken between two files at most.
enum { kDrainMax = 32 };

// Outcome of the copy phase.
enum class CopyPhaseEnd : int16_t { kReachedEnd = 0, kStopped = 1 };

struct RunState {
  PayloadReader reader;
  InstallHeader header;
  FileRecord record;
  bool anyFailed;
  bool damaged;  // the checksums say the payload is not as it was written
  FolderPlace place;  // where the files go: the destination or a folder below
  bool folderFailed;  // the last folder record failed: its files are only consumed
  int16_t destinationLength;  // the destination's path from the root (CurrentDirLength)
};

// What the copy phase has installed so far; in the data segment, as it is
// too large for the stack.
InstalledPaths installed;

void DrawFrame() {
  char titleBar[kTitleBarColumns + 1];
  ComposeTitleBar(&gProductTexts, titleBar);
  DrawBackdrop(titleBar, kStatusBar);
}

// The name as it stands in the list: at most 12 characters.
void WriteListName(const FileRecord* record) {
  char shown[kNameSize];
  int16_t i = 0;
  for (; i < kNameSize - 1 && record->name[i] != '\0'; ++i) shown[i] = record->name[i];
  shown[i] = '\0';
  WriteFormatted("  %s", shown);
}

// Takes the keys typed meanwhile, at most kDrainMax of them, so that input
// that always answers "a key is waiting" (a redirected file at its end)
// cannot hold up the copy; a keyboard's buffer holds 15. True when one of
// them is Esc, or a Ctrl-C or Ctrl-Break came (during the file just
// written, which was finished all the same, or now).
bool DrainKeys() {
  for (int16_t taken = 0; taken < kDrainMax && KeyWaiting(); ++taken)
    if (ReadKey() == kKeyEsc) return true;
  return TakeBreak();
}

void ScrollList() {
  if (CursorY() != kListEndRow) return;
  MoveRect(kWindowLeft, kWindowTop + 5, kWindowRight, kWindowBottom, kWindowLeft, kWindowTop + 4);
  MoveCursor(CursorX(), static_cast<int16_t>(CursorY() - 1));
}

// A folder record's line: "  PATH\" ("  \" for the destination itself).
// A path too long to leave room for " [failed]" in the window shows its
// end behind "...", and a byte the console would act on shows as '?'.
void WriteFolderLine(const char* path, int16_t length) {
  enum { kShownMax = 37 };
  char shown[kShownMax + 1];
  int16_t n = 0, from = 0;
  if (length == 1 && path[0] == '\\') length = 0;
  if (length > kShownMax) {
    for (; n < 3; ++n) shown[n] = '.';
    from = static_cast<int16_t>(length - (kShownMax - 3));
  }
  for (int16_t i = from; i < length; ++i) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    shown[n++] = c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  shown[n] = '\0';
  WriteFormatted("  %s\\", shown);
}

// One record, listed with its outcome: a folder record makes and enters
// its folder; a file is extracted there, or after a failed folder record
// only consumed.
ExtractResult CopyRecord(RunState* run, RecordResult kind) {
  ExtractResult outcome;
  if (kind == RecordResult::kFolder) {
    char path[kFolderPathMax];
    int16_t length;
    outcome = ReadFolderData(&run->reader, &run->record, path, &length);
    WriteFolderLine(path, length);
    // A folder past DOS's path limit is not begun: DOS would refuse it part
    // of the way down.
    if (outcome == ExtractResult::kOk && (!FolderFitsDosPath(run->destinationLength, path, length) ||
                                  EnterFolder(path, length, &run->place) != FolderResult::kEntered))
      outcome = ExtractResult::kFailed;
    run->folderFailed = outcome != ExtractResult::kOk;
    if (!run->folderFailed) EnterPathFolder(&installed, path, length);
  } else {
    WriteListName(&run->record);
    // A second record of a path fails: nothing installed is overwritten by
    // the installer's own payload.
    bool skip = run->folderFailed || !RecordInstalledPath(&installed, run->record.name);
    outcome = skip ? SkipFile(&run->reader, &run->record) : ExtractFile(&run->reader, &run->record);
  }
  // Abandoned at a disk prompt: the teardown follows at once.
  if (run->reader.stream.stopped) return outcome;
  WriteFormatted(outcome == ExtractResult::kOk ? " [ok]\r\n" : " [failed]\r\n");
  if (outcome != ExtractResult::kOk) run->anyFailed = true;
  return outcome;
}

// The disk prompt of a volume set, in rows 12 to 15 of the window below
// the list, which it leaves blank again, the cursor where it stood. A
// DiskPrompt: true on Enter, false on Esc.
bool AskForDisk(DiskProblem problem, uint16_t disk, uint16_t found) {
  static char sentence[kSentenceSize];
  const char* path = ProgramPath();
  char drive = path[0] != '\0' && path[1] == ':' ? path[0] : static_cast<char>('A' + CurrentDrive());
  ComposeDiskSentence(&gProductTexts, problem, disk, found, drive, sentence);
  int16_t x = CursorX(), y = CursorY();
  SetWindow(kWindowLeft, kWindowTop + 11, kWindowRight, kWindowBottom);
  const char* p = sentence;
  for (int16_t row = 1; *p != '\0' && row <= 4; ++row) {
    int16_t next;
    int16_t length = WrapLine(p, kTextColumns, &next);
    MoveCursor(3, row);
    for (int16_t i = 0; i < length; ++i) WriteChar(static_cast<uint8_t>(p[i]));
    p += next;
  }
  bool again = WaitEnterOrEsc() == kKeyEnter;
  ClearWindow();
  SetWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);
  MoveCursor(x, y);
  return again;
}

// Extracts one file after another, listing each. Stopped when Esc was
// typed or a break came between two files, or Esc at a volume set's disk
// prompt; a damaged payload ends the phase early with run->anyFailed set,
// or with checksums run->damaged.
CopyPhaseEnd CopyPhase(RunState* run) {
  ClearWindow();
  WriteFormatted("\n\n  Installing...\r\n\n");
  run->destinationLength = CurrentDirLength();
  run->reader.stream.prompt = AskForDisk;
  for (;;) {
    RecordResult kind = ReadFileRecord(&run->reader, &run->record);
    if (run->reader.stream.stopped) return CopyPhaseEnd::kStopped;
    if (kind == RecordResult::kEnd) return CopyPhaseEnd::kReachedEnd;
    if (kind == RecordResult::kDamagedEnd || (kind == RecordResult::kShort && PayloadAnnounced(&run->reader))) {
      run->damaged = true;
      return CopyPhaseEnd::kReachedEnd;
    }
    if (kind == RecordResult::kShort) {
      run->anyFailed = true;
      return CopyPhaseEnd::kReachedEnd;
    }
    ExtractResult outcome = CopyRecord(run, kind);
    if (run->reader.stream.stopped) return CopyPhaseEnd::kStopped;
    if (outcome == ExtractResult::kLost) {
      // The installer file no longer stands on a record: read no further. With
      // checksums the terminator is then missing.
      run->damaged = PayloadAnnounced(&run->reader);
      ScrollList();
      return CopyPhaseEnd::kReachedEnd;
    }
    if (DrainKeys()) return CopyPhaseEnd::kStopped;
    ScrollList();
  }
}

void Teardown(RunState* run) {
  CloseReader(&run->reader);
  WipeToBlank();
}

// The block's name, NUL-terminated whatever the block holds. Only a
// program's name as the payload's records carry it (.EXE or .COM) is
// started: the program is the product's own, in the destination, and a
// damaged block must not start a program elsewhere on the machine. An .EXE
// starts only with "MZ" or "ZM": DOS would load any other file as a .COM
// program and run its bytes. Otherwise it is a program that cannot start.
void RunConfigProgram() {
  char name[kConfigProgramSize + 1];
  int16_t length = FieldLength(gProductTexts.configProgram, kConfigProgramSize);
  for (int16_t i = 0; i < length; ++i) name[i] = gProductTexts.configProgram[i];
  name[length] = '\0';
  if (!IsProgramName(name)) return;
  uint8_t head[2];
  int16_t file = OpenRead(name);
  if (file < 0) return;
  int16_t got = Read(file, head, sizeof head);
  Close(file);
  if (IsStartableProgram(name, head, got)) RunProgram(name);
}

}  // namespace

int16_t InstallRun(int16_t argc, const char* const* argv) {
  // The argument check comes before anything is drawn.
  if (argc > 1) {
    WriteFormatted("This install program does not need any parameters.c\n");
    Terminate(kExitArguments);
  }
  // A break or a disk fault from here on is the run's to answer: the
  // copy stops between two files, a call that meets a fault fails.
  TakeOverBreaksAndFaults();
  SetDirectOutput(1);
  SetWrapAdvance(0);
  SetCursorShape(kCursorHidden);
  DrawFrame();
  RunState run;
  run.anyFailed = false;
  run.damaged = false;
  installed.count = 0;
  installed.folder = 0;
  bool startConfiguration = false;
  LookupResult lookup = OpenPayload(argv[0], &run.reader, &run.header);
  if (lookup == LookupResult::kDamaged) {
    // An announced payload that the installer file cannot hold: nothing is
    // created.
    run.damaged = true;
    OpenDialogueWindow();
    ShowIncompleteWarning(true);
  } else if (lookup == LookupResult::kFound) {
    OpenDialogueWindow();
    if (PreCopyDialogue(&run.header) == DialogueResult::kProceed) {
      run.place = FolderPlace{0, false};
      run.folderFailed = false;
      CopyPhaseEnd copied = CopyPhase(&run);
      // The destination stays the current directory, folders or not.
      if (!ReturnToDestination(&run.place)) run.anyFailed = true;
      if (copied == CopyPhaseEnd::kReachedEnd) {
        WriteFormatted("\n  Done.");
        Pause(250);
        if (run.anyFailed || run.damaged)
          ShowIncompleteWarning(run.damaged);
        else
          startConfiguration = PostCopyDialogue() == FinalChoice::kStartProgram;
      }
    }
  }
  Teardown(&run);
  if (startConfiguration) RunConfigProgram();
  return run.anyFailed || run.damaged ? kExitIncomplete : kExitDone;
}

ProductTexts* InstallerTexts() { return &gProductTexts; }
