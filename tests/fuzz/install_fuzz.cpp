// The whole install run over an installer file given as input, with Enter
// at every prompt. What must hold: the run ends with one of the installer's
// own codes, writes files and makes folders (those of folder records) only
// below the destination and none past DOS's limit on a path, leaves the installer file as it was, reads its installer
// file strictly forward, closes every file and gives back every block of
// memory, and creates no file under a device's name (DOS's own or a loaded
// driver's). Any drive may be the destination (the installer's own A: too).
// With checksums announced, a run that ends with 0 read a payload whose
// CRC-32 is the one its terminator holds, at the announced length. Every
// file installed has a record name (an upper-case DOS 8.3 name); a plain
// header with a damaged tail never installs with 0; only a program (.EXE
// with MZ or ZM, or .COM) is started as the configuration program; no file
// is written twice (a second record of a path fails). An input that holds
// "VXV1" behind its MZ header is a volume set (fuzz_volumes.h): volume 1 as
// the installer file, the further volumes beside it, and the checksums
// judged over the stream they make.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "pack/crc32_of.h"
#include "format/payload_rules.h"
#include "format/dos_name.h"
#include "format/dos_path_limit.h"
#include "installer/installed_paths.h"
#include "platform/host/host_machine.h"
#include "tests/fuzz/fuzz_machine.h"
#include "tests/fuzz/fuzz_volumes.h"

namespace {

// True when data holds an installer whose header announces checksums that
// match: the terminator at the announced length, with the payload's CRC-32.
// *announced tells whether there is an announcement to judge. Of a
// plausible volume set the stream runs across its volumes.
bool ChecksumsMatch(const fuzz::InputVolumes& volumes, bool* announced) {
  *announced = false;
  const uint8_t* data = volumes.first.data();
  size_t size = volumes.first.size();
  MzLayout mz;
  if (FindPayload(data, static_cast<uint32_t>(size), &mz) != PayloadFault::kNone) return false;
  size_t p = mz.payloadOffset;
  uint32_t length = 0;
  if (!ReadAnnouncement(data + p, &length)) return false;
  *announced = true;
  fuzz::Bytes stream;
  if (fuzz::JoinedStream(volumes, &stream)) {
    if (length < kInstallHeaderSize + kFileRecordSize || length > stream.size()) return false;
  } else {
    if (CheckAnnouncedLength(length, mz.payloadOffset, PayloadAreaEnd(mz, static_cast<uint32_t>(size))) !=
        AnnouncementFault::kNone)
      return false;
    stream.assign(data + p, data + p + length);
  }
  const uint8_t* t = stream.data() + length - kFileRecordSize;
  FileRecord last;
  ReadFileRecordFields(t, &last);
  return ClassifyRecord(last) == RecordKind::kTerminator &&
         Le32(t + kTerminatorPayloadCrc) == pack::Crc32Of(stream.data(), length - kFileRecordSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::Config cfg = fuzz::MachineConfig();
  const fuzz::Folders& f = fuzz::FreshFolders();
  fuzz::InputVolumes volumes = fuzz::SplitVolumes(data, size);
  fuzz::WriteVolumes(volumes, cfg.installerPath);
  std::map<std::string, fuzz::FileState> before = fuzz::Files(f.root);
  std::set<std::string> foldersBefore = fuzz::FoldersBelow(f.root);
  // Enough Enters for a warning, a second directory attempt and the end.
  for (int i = 0; i < 12; ++i) cfg.keys.push_back(host::KeyLine{0, {13}, i + 1});
  host::Machine machine;
  if (!machine.Start(cfg, nullptr)) return 0;
  int code = machine.Run({});
  fuzz::Check(code == 0 || code == 4 || code == 65, "exit code is one of the installer's");
  fuzz::Check(machine.end != host::EndKind::kProgramStarted, "nothing but CONFIG.EXE starts");
  // 65: the script ran out at a prompt and the run was cut off there, as if
  // the machine had been switched off; the installer itself ended otherwise.
  if (code != 65) {
    fuzz::Check(machine.files.OpenHandles() == 0, "every file closed");
    fuzz::Check(machine.heap.Outstanding() == 0, "every block freed");
  }
  // The destination is where the run left the current directory.
  char drive = machine.drives.CurrentLetter();
  std::string destination = fuzz::CurrentFolder(machine, drive);
  fuzz::Check(!destination.empty(), "the current directory maps to a folder");
  if (destination.back() != '/') destination += "/";
  bool written = false;
  for (const auto& [path, state] : fuzz::Files(f.root)) {
    auto old = before.find(path);
    if (old != before.end() && old->second == state) continue;
    fuzz::Check(path.rfind(destination, 0) == 0, "files are written below the destination only");
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.find('.'));
    for (char& c : base) c = UpperCase(c);
    fuzz::Check(!IsDosDeviceName(base.data(), static_cast<uint16_t>(base.size())) && base != fuzz::kFuzzDriver,
                "no file takes a device's name");
    std::string leaf = path.substr(path.rfind('/') + 1);
    char field[kNameSize] = {0};
    for (size_t i = 0; i < leaf.size() && i < kNameSize; ++i) field[i] = UpperCase(leaf[i]);
    fuzz::Check(leaf.size() < kNameSize && IsRecordName(field), "every file installed has a record name");
    written = true;
  }
  // Folders: the destination and its parents, made by its preparation, and
  // the folders of folder records below it.
  // Those below it keep within DOS's limit on a directory's path, counted
  // from the drive's root (the folders made here have DOS names as they are).
  const std::string& root = machine.drives.Root(drive);
  for (const std::string& folder : fuzz::FoldersBelow(f.root)) {
    if (foldersBefore.count(folder)) continue;
    fuzz::Check(folder.rfind(destination, 0) == 0 || destination.rfind(folder + "/", 0) == 0,
                "folders are made below the destination only");
    if (folder.rfind(destination, 0) == 0)
      fuzz::Check(folder.size() - root.size() <= kDosDirPathMax, "no folder past DOS's path limit");
  }
  // A second record of a path fails: no file is opened for writing twice.
  // The installer remembers the first kInstalledPathsKept paths only; a
  // payload too short for more records (each takes 22 bytes at least) is
  // held to the rule in full.
  MzLayout mz;
  const uint8_t* first = volumes.first.data();
  bool found = FindPayload(first, static_cast<uint32_t>(volumes.first.size()), &mz) == PayloadFault::kNone;
  if (found && (size - mz.payloadOffset) / kFileRecordSize <= kInstalledPathsKept) {
    std::set<std::string> opened;
    for (const std::string& path : machine.files.created)
      fuzz::Check(opened.insert(path).second, "nothing installed is overwritten by its own payload");
  }
  bool announced;
  bool matches = ChecksumsMatch(volumes, &announced);
  if (code == 0 && announced) fuzz::Check(matches, "a damaged payload with checksums never ends with 0");
  // A plain header whose bytes 80-87 are not NUL is damage: the run that
  // installs from it ends with 4.
  if (found && CheckPlainTail(first + mz.payloadOffset) != AnnouncementFault::kNone && written)
    fuzz::Check(code != 0, "a damaged announcement never ends with 0");
  // The configuration program refused on the host was one the installer
  // may start: a program's name, an .EXE with MZ or ZM.
  if (!machine.refusedProgram.empty()) {
    std::string leaf = machine.refusedProgram.substr(machine.refusedProgram.rfind('\\') + 1);
    std::ifstream program(machine.drives.HostPath(machine.refusedProgram), std::ios::binary);
    uint8_t head[2] = {0, 0};
    program.read(reinterpret_cast<char*>(head), 2);
    fuzz::Check(IsProgramName(leaf.c_str()) &&
                    IsStartableProgram(leaf.c_str(), head, static_cast<int16_t>(program.gcount())),
                "only a program is started");
  }
  for (const host::SeekRecord& s : machine.files.readOnlySeeks)
    fuzz::Check(s.lastTell < 0 || s.target >= s.lastTell, "installer file read strictly forward");
  return 0;
}
