/*
 * Converts between the host's data and the helper's binary files: CompileKeys packs key lines into
 * one byte string, and SplitCaptures cuts the returned captures into numbered files.
 */
#include "tools/vexarun/helper_files.h"

#include <filesystem>

#include "platform/host/capture_file.h"
#include "tools/vexarun/dosbox_protocol.h"

namespace vexarun {
namespace {

static_assert(static_cast<int>(dosbox_protocol::kCaptureBytes) == static_cast<int>(host::kCaptureBytes), "the helper writes the engines' captures");

// Low byte first. Bits above the sixteenth are dropped, so 32-bit values take two calls, low half
// first.
void Put16(std::string* s, uint32_t v) {
  *s += static_cast<char>(v & 0xFF);
  *s += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

std::string CompileKeys(const std::vector<host::KeyLine>& lines, bool scripted,
                        const std::map<char, std::vector<std::string>>& mounts) {
  std::string out = "VXK1";
  out += static_cast<char>(scripted ? 1 : 0);
  out += '\0';
  // Unscripted, the result is the 8-byte header alone, with a line count of 0.
  Put16(&out, scripted ? static_cast<uint32_t>(lines.size()) : 0);
  if (!scripted) return out;
  for (const host::KeyLine& line : lines) {
    if (line.diskDrive) {
      // For drive A this gives the letter, the 10 characters of the command and a NUL: a count of
      // 12.
      std::string commands = std::string(1, line.diskDrive) + "MOUNT -u " + line.diskDrive + '\0';
      auto disks = mounts.find(line.diskDrive);
      // Disks count from 1. With 0, or a number past the list, only the unmount is sent.
      if (line.disk > 0 && disks != mounts.end() && static_cast<size_t>(line.disk) <= disks->second.size())
        commands += disks->second[line.disk - 1] + '\0';
      Put16(&out, dosbox_protocol::kDiskLinePoll & 0xFFFF);
      Put16(&out, dosbox_protocol::kDiskLinePoll >> 16);
      Put16(&out, static_cast<uint32_t>(commands.size()));
      out += commands;
      continue;
    }
    uint32_t poll = static_cast<uint32_t>(line.poll);
    Put16(&out, poll & 0xFFFF);
    Put16(&out, poll >> 16);
    Put16(&out, static_cast<uint32_t>(line.codes.size()));
    for (uint8_t c : line.codes) out += static_cast<char>(c);
  }
  return out;
}

int SplitCaptures(const std::string& captures, const std::string& dir) {
  const size_t n = host::kCaptureBytes;
  // Checked before anything is written. Two captures make 8008 bytes; empty input passes and
  // returns 0.
  if (captures.size() % n != 0) return -1;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int count = 0;
  for (size_t at = 0; at < captures.size(); at += n) host::WriteCaptureFiles(dir, ++count, captures.substr(at, n));
  return count;
}

}  // namespace vexarun
