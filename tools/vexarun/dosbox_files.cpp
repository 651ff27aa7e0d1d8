// The files exchanged with the key helper inside DOSBox, and the batch
// lines that save ERRORLEVEL.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host_common/cp437.h"
#include "tools/vexarun/dosbox_protocol.h"
#include "tools/vexarun/dosbox_run.h"

namespace vexarun {
namespace {

// Low byte first: 0x1234 is stored as 34 12. A 32-bit value is written as two calls, low half
// before high half.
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
  // This completes an 8-byte header: four signature bytes, the scripted flag, a zero byte and the
  // 16-bit line count. Without a script the count is 0 and no records follow.
  Put16(&out, scripted ? static_cast<uint32_t>(lines.size()) : 0);
  if (!scripted) return out;
  for (const host::KeyLine& line : lines) {
    if (line.diskDrive) {
      // A disk record's data is the drive letter, then commands that each end in a NUL. The
      // unmount comes first, so the drive is free when the new disk is mounted.
      std::string commands = std::string(1, line.diskDrive) + "MOUNT -u " + line.diskDrive + '\0';
      auto disks = mounts.find(line.diskDrive);
      // Disks are numbered from 1, so disk 2 takes the command at index 1. Disk 0, or a number
      // past the list, leaves just the unmount.
      if (line.disk > 0 && disks != mounts.end() && static_cast<size_t>(line.disk) <= disks->second.size())
        commands += disks->second[line.disk - 1] + '\0';
      // The same layout as a key record, with this special value in place of the poll number and
      // the length of the commands in place of the code count.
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
  const size_t n = dosbox_protocol::kCaptureBytes;
  // Checked before anything is written, so captures that were cut short leave no files. Empty
  // input passes and gives 0.
  if (captures.size() % n != 0) return -1;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int count = 0;
  for (size_t at = 0; at < captures.size(); at += n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d", ++count);
    std::string base = dir + "/" + name;
    std::string screen = captures.substr(at, n);
    std::ofstream(base + ".scr", std::ios::binary) << screen;
    std::string text;
    for (int row = 0; row < 25; ++row) {
      // Each cell takes two bytes, character first: row 1, column 2 is read at (80 + 2) * 2 = 164.
      // The second bytes are kept only in the .scr file.
      for (int col = 0; col < 80; ++col)
        text += host::Cp437Glyph(static_cast<uint8_t>(screen[(row * 80 + col) * 2]));
      text += '\n';
    }
    std::ofstream(base + ".txt", std::ios::binary) << text;
  }
  return count;
}

std::string BatchText(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

std::vector<std::string> ErrorlevelLines(const std::string& file) {
  // "if errorlevel N" holds for N and above. A redirection is opened even
  // when the condition fails, so append: only the true line writes.
  std::vector<std::string> lines;
  for (int n = 0; n < 255; ++n)
    lines.push_back("if errorlevel " + std::to_string(n) + " if not errorlevel " +
                    std::to_string(n + 1) + " echo " + std::to_string(n) + ">>" + file);
  lines.push_back("if errorlevel 255 echo 255>>" + file);
  return lines;
}

}  // namespace vexarun
