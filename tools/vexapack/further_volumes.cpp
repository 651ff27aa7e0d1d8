/*
 * Turns the headers of a set's volume 1 into a list of its other volumes, each either read whole
 * or opened for reading. ReadFurtherVolumes is the entry for a volume 1 held in memory;
 * FurtherVolumesOf does the work and needs only the head of the file.
 */
#include "tools/vexapack/further_volumes.h"

#include <cctype>
#include <filesystem>

#include "format/volume_format.h"
#include "tools/common/whole_file.h"
#include "tools/vexapack/walk_headers.h"

namespace vexapack {
namespace {

std::string UpperCased(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<VolumeInput> FurtherVolumesOf(const std::string& path, const uint8_t* head, size_t headBytes,
                                          size_t fileBytes, const std::string& dir, bool open) {
  std::vector<VolumeInput> volumes;
  Walked w;
  size_t limit = 0;
  // Headers that cannot be read and an installer that is no set both give an empty list, without a
  // fault.
  if (!ReadHeaders(head, headBytes, fileBytes, &limit, &w) || !w.isSet) return volumes;
  std::filesystem::path folder = dir.empty() ? std::filesystem::u8path(path).parent_path() : std::filesystem::u8path(dir);
  for (uint16_t number = 2; number <= w.setVolumes; ++number) {
    char name[16];
    VolumeFileName(w.setBaseName.c_str(), number, name);
    VolumeInput in;
    std::filesystem::path file = folder / name;
    std::error_code ec;
    // As DOS finds it: the name in any case.
    if (!std::filesystem::exists(file, ec))
      for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
        if (UpperCased(entry.path().filename().u8string()) == name) file = entry.path();
    in.file = file.u8string();
    std::string error;
    bool exists = std::filesystem::exists(file, ec);
    if (exists && open) {
      in.fd = whole_file::Open(in.file, &in.fileBytes, &error);
      in.found = in.fd >= 0;
    } else if (exists) {
      in.found = whole_file::Read(in.file, &in.bytes, &error);
    }
    // Keeps only the reason behind the last ": ", since the entry already carries the file's name.
    if (!in.found && exists) in.why = error.substr(error.rfind(": ") + 2);
    // A missing volume is added too, with found false and why empty, so entry i is always volume i
    // + 2.
    volumes.push_back(std::move(in));
  }
  return volumes;
}

std::vector<VolumeInput> ReadFurtherVolumes(const std::string& path, const Bytes& exe, const std::string& dir,
                                            bool open) {
  return FurtherVolumesOf(path, exe.data(), exe.size(), exe.size(), dir, open);
}

}  // namespace vexapack
