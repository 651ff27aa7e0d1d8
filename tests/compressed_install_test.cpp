// The install run over payloads of compressed files: the files land byte
// for byte, and a malformed block fails its file and ends the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/lzw_encoder.h"
#include "platform/host/host_machine.h"
#include "tests/content_kinds.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Bytes;

// The install run with compressed files: the destination is C:\VEXA both
// as the default directory and as the start, so that the files land there
// whatever the dialogue asks; Enter answers every prompt.
struct LzwInstall {
  testing_support::InstallRig machine;
  std::string dest;
  int exitCode;
  std::vector<std::string> listAtDone;  // window rows when "Done." pauses
};

// True when one of the run's screen captures shows text.
bool Shown(const LzwInstall& r, const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator(r.machine.config.screensDir)) {
    if (entry.path().extension() != ".txt") continue;
    Bytes capture = testing_support::ReadFile(entry.path().string());
    if (std::string(capture.begin(), capture.end()).find(text) != std::string::npos) return true;
  }
  return false;
}

LzwInstall RunInstall(const Bytes& installer) {
  LzwInstall r;
  r.machine = testing_support::MakeInstallRig(installer,
                                              "ENTER\nENTER\nENTER\nENTER\nENTER\nENTER\n", "C:\\VEXA");
  r.dest = r.machine.c + "/VEXA";
  r.machine.config.screensDir = r.machine.dir + "/screens";
  std::filesystem::create_directories(r.dest);
  r.machine.host->hooks.onPause = [&r](uint16_t ms) {
    if (ms != 250) return;
    for (int row = 1; row <= 15; ++row) r.listAtDone.push_back(testing_support::WindowRow(r.machine, row));
  };
  r.exitCode = testing_support::RunInstaller(&r.machine);
  r.machine.host->hooks.onPause = nullptr;
  return r;
}

bool Listed(const LzwInstall& r, const std::string& line) {
  for (const std::string& row : r.listAtDone)
    if (row == line) return true;
  return false;
}

TEST(LzwInstallTest, CompressedFilesAreExtractedByteForByte) {
  pack::Payload payload;
  payload.files.push_back(testing_support::DatedFile("README.TXT", testing_support::Text(30000, 2), true));
  payload.files.push_back(testing_support::DatedFile("SETUP.DAT", testing_support::Pattern(16385, 4), true));
  payload.files.push_back(testing_support::DatedFile("PLAIN.TXT", testing_support::Text(100, 3), false));
  payload.files.push_back(testing_support::DatedFile("ZEROS.BIN", Bytes(50000, 0), true));
  LzwInstall r = RunInstall(testing_support::Installer(payload));
  EXPECT_EQ(r.exitCode, 0);
  for (const pack::PayloadFile& f : payload.files)
    EXPECT_EQ(testing_support::ReadFile(r.dest + "/" + f.name), f.data) << f.name;
  EXPECT_EQ(r.machine.host->heap.Outstanding(), 0);
}

TEST(LzwInstallTest, AMalformedBlockFailsTheFileAndEndsTheCopy) {
  Bytes text = testing_support::Text(20000, 6);
  Bytes damaged = pack::LzwEncodeFile(text);
  damaged[0] = 0x00;  // first code 256
  damaged[1] |= 0x01;
  pack::Payload payload;
  payload.files.push_back(testing_support::DatedFile("GOOD.TXT", testing_support::Text(5000, 1), true));
  payload.files.push_back(testing_support::DatedFile("BAD.TXT", text, true));
  payload.files.push_back(testing_support::DatedFile("AFTER.TXT", testing_support::Text(5000, 2), true));
  pack::Layout layout;
  Bytes installer = testing_support::Installer(payload, &layout);
  // The stub's payload starts at 66.
  std::copy(damaged.begin(), damaged.begin() + 2, installer.begin() + 66 + layout.dataOffsets[1]);
  LzwInstall r = RunInstall(installer);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(testing_support::ReadFile(r.dest + "/GOOD.TXT"), payload.files[0].data);
  EXPECT_FALSE(testing_support::Exists(r.dest + "/AFTER.TXT"));
  EXPECT_TRUE(Listed(r, "  GOOD.TXT [ok]")) << ::testing::PrintToString(r.listAtDone);
  EXPECT_TRUE(Listed(r, "  BAD.TXT [failed]")) << ::testing::PrintToString(r.listAtDone);
  EXPECT_TRUE(Shown(r, "WARNING !"));
  EXPECT_EQ(r.machine.host->heap.Outstanding(), 0);
}

}  // namespace
