#include "tools/vexapack/payload_tree.h"

#include <cerrno>
#include <cstring>

#include "format/payload_format.h"
#include "format/payload_rules.h"
#include "host_common/os/os.h"
#include "tools/common/progress_line.h"
#include "tools/common/shown_text.h"
#include "tools/vexapack/fault_line.h"
#include "tools/vexapack/file_stamp.h"
#include "tools/vexapack/packed_input.h"
#include "tools/vexapack/payload_limits.h"

namespace vexapack {
namespace {

std::string PastTheHeader(const std::string& path, int64_t written, bool exact) {
  return Fault(path, "takes the files as written to " + std::string(exact ? "" : "at least ") +
                         std::to_string(written) + " bytes, past the " + std::to_string(kMaxHeaderEnd) +
                         " that an installer's MZ header can carry; --disk or --volume-size cuts the payload "
                         "into volumes");
}

std::string TooLarge(const std::string& path, int64_t size) {
  return Fault(path, "is " + std::to_string(size) + " bytes; an installer's file holds at most " +
                         std::to_string(kLargestFile) + " (2 GB less one), as DOS does");
}

// The data as written only grows as files come in, and a file takes at
// least LeastWrittenBytes of its size: the file whose size makes the MZ
// header's limit (or, for a set, what the format's fields hold) certain is
// named before a byte is read, as is a file larger than any installer holds
// and the file past the most the terminator counts. A file that cannot be
// looked at is left to the read, which names it in its turn.
bool CheckSizes(const InputTree& tree, const BuildOptions& options, std::string* error) {
  int64_t least = 0;
  uint64_t files = 0;
  for (const TreeFolder& folder : tree.folders) {
    if (!folder.dosPath.empty()) least += static_cast<int64_t>(kFileRecordSize + DosPathText(folder.dosPath).size());
    for (const TreeFile& in : folder.files) {
      ++files;
      std::string fault = PayloadLimitFault(0, PayloadOverhead(files, 0, options.checksums) +
                                                   static_cast<uint64_t>(least), files, options.checksums, true);
      if (!fault.empty()) {
        *error = Fault(in.hostPath, fault);
        return false;
      }
      os::FileInfo st;
      if (!os::Info(in.hostPath, &st) || st.kind != os::Kind::kFile) continue;
      if (st.size > static_cast<uint64_t>(kLargestFile)) {
        *error = TooLarge(in.hostPath, static_cast<int64_t>(st.size));
        return false;
      }
      least += LeastWrittenBytes(static_cast<int64_t>(st.size), options.packing);
      fault = PayloadLimitFault(0, PayloadOverhead(files, 0, options.checksums) + static_cast<uint64_t>(least), files,
                                options.checksums, true);
      if (!fault.empty()) {
        *error = Fault(in.hostPath, fault);
        return false;
      }
      if (!CutsIntoVolumes(options) && least > static_cast<int64_t>(kMaxHeaderEnd)) {
        *error = PastTheHeader(in.hostPath, least, options.packing == Packing::kStore);
        return false;
      }
    }
  }
  return true;
}

// Reads the files and settles each one's packing, one file at a time,
// writing each into the stream as it is read: the payload keeps a file's
// name, date, size, CRC-32 and packing, not its bytes. The file that takes
// the data as written past the MZ header's limit is named as soon as its
// bytes read make that certain.
bool LoadFiles(const std::vector<TreeFile>& inputs, const BuildOptions& options, const PackSettings& settings,
               pack::PayloadStream* stream, pack::Payload* payload, int64_t* writtenSoFar, uint64_t* filesSoFar,
               std::string* error) {
  int64_t& written = *writtenSoFar;
  for (const TreeFile& in : inputs) {
    PackedInput packed;
    int64_t least = 0;
    // A set's room: what the format's fields reach, less the payload's
    // other bytes so far and this file's record and table entry.
    uint64_t files = ++*filesSoFar,
             overhead = PayloadOverhead(files, 0, options.checksums) + static_cast<uint64_t>(written);
    int64_t room = !CutsIntoVolumes(options) ? static_cast<int64_t>(kMaxHeaderEnd) - written
                   : overhead > kLargestStreamEnd ? 0
                                                  : static_cast<int64_t>(kLargestStreamEnd + 1 - overhead);
    if (!stream->BeginFile(in.dosName)) {
      *error = PayloadSinkFault("written");
      return false;
    }
    PackResult result = PackInputFile(in.hostPath, settings, room, stream->sink(), &packed, &least, error);
    if (result == PackResult::kUnreadable) return false;
    if (result == PackResult::kTooLarge) {
      *error = CutsIntoVolumes(options)
                   ? Fault(in.hostPath, PayloadLimitFault(0, overhead + static_cast<uint64_t>(least), files,
                                                          options.checksums, true))
                   : PastTheHeader(in.hostPath, written + least, options.packing == Packing::kStore);
      return false;
    }
    written += packed.written;
    if (packed.size == 0) {
      *error = Fault(in.hostPath, "is empty; an installer cannot carry an empty file");
      return false;
    }
    if (packed.size > kLargestFile) {  // it grew while it was read
      *error = TooLarge(in.hostPath, packed.size);
      return false;
    }
    pack::PayloadFile file;
    file.name = in.dosName;
    DosStamp stamp = FileStamp(options, packed.mtime);
    file.time = stamp.time;
    file.date = stamp.date;
    file.effort = options.effort;
    file.compress = packed.compress;
    file.size = packed.size;
    file.crc = packed.crc;
    if (!stream->EndFile(file.size, file.compress, file.crc, file.time, file.date)) {
      *error = PayloadSinkFault("written");
      return false;
    }
    payload->files.push_back(std::move(file));
  }
  return true;
}

}  // namespace

bool CutsIntoVolumes(const BuildOptions& options) { return options.diskKb != 0 || options.volumeSize != 0; }

std::string PastTheHeader(const std::string& path, int64_t written, bool exact) {
  return Fault(path, "takes the files as written to " + std::string(exact ? "" : "at least ") +
                         std::to_string(written) + " bytes, past the " + std::to_string(kMaxHeaderEnd) +
                         " that an installer's MZ header can carry; --disk or --volume-size cuts the payload "
                         "into volumes");
}

std::string PayloadSinkFault(const std::string& what) {
  int fault = errno;
  return "vexapack: the payload's temporary file in " + shown_text::Shown(os::TempFolder()) + " (TMPDIR) cannot be " +
         what + ": " + std::strerror(fault);
}

std::vector<const pack::PayloadFile*> FilesOf(const pack::Payload& payload) {
  std::vector<const pack::PayloadFile*> files;
  for (const pack::PayloadFile& f : payload.files)
    if (!f.folder) files.push_back(&f);
  return files;
}

bool LoadTree(const InputTree& tree, const BuildOptions& options, pack::PayloadStream* stream,
              pack::Payload* payload, std::string* error) {
  if (!CheckSizes(tree, options, error)) return false;
  int64_t files = 0, bytes = 0;
  for (const TreeFolder& folder : tree.folders)
    for (const TreeFile& in : folder.files) {
      os::FileInfo st;
      ++files;
      if (os::Info(in.hostPath, &st)) bytes += static_cast<int64_t>(st.size);
    }
  // A set is not walked back whole (see BuildVolumeSet): its blocks are checked as they are made.
  pack::LzwBlockPool pool(options.jobs ? options.jobs : pack::MachineJobs(), CutsIntoVolumes(options));
  progress::ProgressLine line(stderr, options.progress, "building", files, bytes);
  PackSettings settings{options.packing, options.effort, &pool, &line, nullptr};
  if (!stream->Begin()) {
    *error = PayloadSinkFault("written");
    return false;
  }
  int64_t written = 0;  // the data and folder records so far, as the limit counts them
  uint64_t loaded = 0;  // the files so far
  for (const TreeFolder& folder : tree.folders) {
    if (!folder.dosPath.empty()) {
      pack::PayloadFile record;
      record.folder = true;
      std::string path = DosPathText(folder.dosPath);
      record.data.assign(path.begin(), path.end());
      if (!stream->AddFolder(record.data.data(), record.data.size())) {
        *error = PayloadSinkFault("written");
        return false;
      }
      written += static_cast<int64_t>(kFileRecordSize + path.size());
      payload->files.push_back(std::move(record));
    }
    if (!LoadFiles(folder.files, options, settings, stream, payload, &written, &loaded, error)) return false;
  }
  return true;
}

}  // namespace vexapack
