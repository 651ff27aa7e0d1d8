/*
 * Walks the new installer and its further volumes, then matches what was read with the payload by
 * position. Soundness, announced checksums and entry counts are settled first, and the first file
 * that differs ends the comparison.
 */
#include "tools/vexapack/read_back_check.h"

#include "pack/crc32_of.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/payload_tree.h"
#include "tools/vexapack/payload_walk.h"

namespace vexapack {

bool CheckBuilt(const pack::Bytes& exe, const std::vector<VolumeInput>& further, const pack::Payload& payload,
                const std::string& output, std::string* error) {
  Walked walked = WalkInstaller(exe, further);
  std::vector<const pack::PayloadFile*> files = FilesOf(payload);
  // Equal file counts keep walked.files[i] in range below. The folders are the entries left over:
  // 10 entries with 7 files require 3 folders.
  bool same = walked.Sound() && walked.announced == payload.checksums && walked.files.size() == files.size() &&
              walked.folders.size() == payload.files.size() - files.size();
  // Each file as its size and CRC-32 when read (the bytes are not kept).
  for (size_t i = 0; same && i < files.size(); ++i)
    same = static_cast<int64_t>(walked.files[i].contents.size()) == pack::ContentSize(*files[i]) &&
           pack::Crc32Of(walked.files[i].contents.data(), walked.files[i].contents.size()) ==
               pack::ContentCrc(*files[i]);
  if (same) return true;
  std::string what = !walked.volumeFaults.empty()      ? walked.volumeFaults.front()
                     : walked.damaged                  ? walked.damage
                     : !walked.checksumFaults.empty() ? walked.checksumFaults.front().what
                                                      : "a file does not read back as it went in";
  // The count of files read is the index of the next one: after 3 files, files[3]. The bound comes
  // first because damage may follow the last file.
  if (walked.damaged && walked.files.size() < files.size() && files[walked.files.size()]->compress)
    what += " (the LZW encoder's output; --store packs without it)";
  *error = Fault(output, "the new installer fails its check, nothing written: " + what);
  return false;
}

}  // namespace vexapack
