// vexapack verify and list on arbitrary installer files. What must hold:
// both answer 0 or 1 and agree; a damage is named at an offset inside the
// file, and so is every other fault; a plain installer has faults only
// beside a damage, for a refused record (a name that is no record name, a
// second record of a path) or for its header's damaged tail; a sound installer's files come out
// whole, in order, before its terminator, each with a record name and a
// path of its own, and with checksums each matches its CRC-32 and the file
// table lies behind the terminator. An input that holds "VXV1" behind its
// MZ header is a volume set (fuzz_volumes.h), read from its volumes' files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "format/payload_rules.h"
#include "tests/fuzz/fuzz_machine.h"
#include "tests/fuzz/fuzz_volumes.h"
#include "tools/vexapack/list_installer.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/verify_installer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // verify and list only read: emptying the folders once is enough, and
  // the file is written anew every run.
  static const fuzz::Folders& f = fuzz::FreshFolders();
  std::string path = f.c + "/INSTALL.EXE";
  fuzz::InputVolumes volumes = fuzz::SplitVolumes(data, size);
  std::vector<std::string> further = fuzz::WriteVolumes(volumes, path);
  struct Remove {
    const std::vector<std::string>& paths;
    ~Remove() {
      for (const std::string& p : paths) std::remove(p.c_str());
    }
  } remove{further};
  static std::FILE* sink = std::fopen("/dev/null", "w");
  int verified = vexapack::VerifyInstaller(path, sink, sink);
  int listed = vexapack::ListInstaller(path, sink, sink);
  fuzz::Check(verified == 0 || verified == 1, "verify answers 0 or 1");
  fuzz::Check(listed == verified, "list and verify agree");
  const vexapack::Bytes& exe = volumes.first;
  vexapack::Walked walked = vexapack::WalkInstaller(exe, vexapack::ReadFurtherVolumes(path, exe, ""));
  fuzz::Check(!walked.Sound() == (verified == 1), "the walk and verify agree");
  bool refused = false;
  for (const vexapack::WalkedFile& file : walked.files) refused = refused || file.refused;
  bool tail = false;
  MzLayout mz;
  const uint8_t* first = volumes.first.data();
  if (FindPayload(first, static_cast<uint32_t>(volumes.first.size()), &mz) == PayloadFault::kNone)
    tail = CheckPlainTail(first + mz.payloadOffset) != AnnouncementFault::kNone;
  for (const vexapack::ChecksumFault& fault : walked.checksumFaults) {
    fuzz::Check(walked.announced || refused || tail || walked.damaged,
                "faults of a plain installer only for its records or tail");
    fuzz::Check(fault.offset <= size && !fault.what.empty(), "checksum fault named inside the file");
  }
  if (!walked.Sound()) {
    // A payload offset past the end is itself the damage, named where the
    // header should have been.
    fuzz::Check(walked.damageOffset <= size || walked.damageOffset == walked.payloadOffset,
                "damage named inside the file or at the payload offset");
    fuzz::Check(!walked.damaged || !walked.damage.empty(), "damage named");
    return 0;
  }
  size_t previous = 0;
  for (const vexapack::WalkedFile& file : walked.files) {
    fuzz::Check(file.recordOffset >= previous, "files in order");
    fuzz::Check(file.contents.size() == static_cast<size_t>(file.size), "files whole");
    fuzz::Check(!walked.announced || file.verified, "files match their CRC-32");
    fuzz::Check(!file.refused && IsRecordName(reinterpret_cast<const char*>(file.nameField.data())),
                "files of a sound installer have record names");
    previous = file.dataOffset + file.dataBytes;
  }
  fuzz::Check(walked.terminatorOffset >= previous && walked.terminatorOffset + 22 <= size,
              "terminator behind the files");
  if (walked.announced)
    fuzz::Check(walked.tableOffset == walked.terminatorOffset + 22 &&
                    walked.tableOffset + 4 * walked.files.size() <= size,
                "file table behind the terminator");
  return 0;
}
