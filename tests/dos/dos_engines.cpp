/*
 * Sets up one scene for either engine and gathers what the run left behind. RunHost and RunDosbox
 * both call Prepare, which builds a fresh rig with the scene's files, drives and screens folder,
 * then run the installer and hand its exit code to Collect. Collect reads the captures from that
 * same screens folder, so it must come after the run. CapturesDiffer then compares two runs'
 * captures byte for byte and uses CaptureRow to make a mismatch readable.
 */
#include "tests/dos/dos_engines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/host/capture_file.h"
#include "platform/host/host_control.h"
#include "platform/host/key_script.h"

namespace dos_engines {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

std::string DosDir() { return std::string(VEXA_BUILD_DIR) + "/dos/"; }

struct Prepared {
  testing_support::InstallRig machine;
  std::string screens;
};

Prepared Prepare(const Scene& scene) {
  Prepared p{testing_support::MakeInstallRig(scene.installer, scene.keys, scene.start), ""};
  for (const auto& [path, data] : scene.driveC) {
    fs::path file = fs::path(p.machine.c) / path;
    fs::create_directories(file.parent_path());
    testing_support::WriteFile(file.string(), data);
  }
  p.machine.config.diskFree = scene.diskFree;
  for (const auto& [letter, disks] : scene.disks) {
    // The first disk of a set is the one in the drive at the start, so a set must not be empty.
    p.machine.config.drives[letter] = disks[0];
    p.machine.config.disks[letter] = disks;
  }
  if (scene.disks.count('A')) {
    std::error_code ec;
    // With the error code passed, a path that can't be examined counts as a folder instead of
    // throwing.
    bool image = fs::is_regular_file(scene.disks.at('A')[0], ec);
    // A file inside a floppy image has no host path, so the installer is named by its DOS path and
    // the config's path stays empty; for a folder both hold the host path.
    p.machine.installerPath = image ? "A:\\INSTALL.EXE" : scene.disks.at('A')[0] + "/INSTALL.EXE";
    p.machine.config.installerPath = image ? "" : p.machine.installerPath;
  }
  p.machine.config.drivers = scene.drivers;
  p.machine.config.writeProtected = scene.writeProtected;
  p.screens = p.machine.dir + "/screens";
  p.machine.config.screensDir = p.screens;
  return p;
}

Outcome Collect(const Prepared& p, int code) {
  Outcome out;
  out.code = code;
  out.c = p.machine.c;
  std::string capture;
  // Captures are numbered from 1 and the first missing number ends the list.
  for (int n = 1; host::ReadCaptureFile(p.screens, n, &capture) != host::CaptureRead::kMissing; ++n)
    out.screens.push_back(capture);
  return out;
}

}  // namespace

Bytes Stub() { return ReadFile(DosDir() + "VEXASTUB.EXE"); }
Bytes ConfigProgram() { return ReadFile(DosDir() + "CONFIG.EXE"); }

bool HaveDosbox() {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  // An unset PATH gives no entries and so false; empty entries are skipped.
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/dosbox").c_str(), X_OK) == 0) return true;
  return false;
}

Outcome RunHost(const Scene& scene) {
  Prepared p = Prepare(scene);
  std::string error;
  EXPECT_TRUE(p.machine.host->Start(p.machine.config, &error)) << error;
  // Set after Start, so the scene's faults are not yet in place while the host starts.
  p.machine.host->faults = scene.hostFaults;
  return Collect(p, p.machine.host->Run(scene.args));
}

Outcome RunDosbox(const Scene& scene, const vexarun::DosboxExtras& extras) {
  Prepared p = Prepare(scene);
  vexarun::Options options;
  options.installer = p.machine.installerPath;
  options.screensDir = p.screens;
  options.args = scene.args;
  // Every run: the installer gave the system's break and critical-error
  // handlers back before it ended or started a program.
  vexarun::DosboxExtras checked = extras;
  // Wraps the caller's inspect instead of replacing it, so both look at the run's folder.
  checked.inspect = [&extras](const std::string& folder) {
    EXPECT_FALSE(fs::exists(folder + "/HOOKED.FLG")) << "INT 23h or 24h left pointing into the installer";
    if (extras.inspect) extras.inspect(folder);
  };
  return Collect(p, vexarun::RunInDosbox(options, p.machine.config, checked));
}

std::string CaptureRow(const std::string& screen, int row) {
  std::string s;
  // Each cell is two bytes, the character first: row 2 starts at byte 160, and row 25 ends with
  // the character at byte 3998, which the capture must reach.
  for (int col = 0; col < 80; ++col) s += screen[static_cast<size_t>(((row - 1) * 80 + col) * 2)];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string CapturesDiffer(const std::vector<std::string>& dos, const std::vector<std::string>& host) {
  if (dos.size() != host.size())
    return std::to_string(dos.size()) + " captures in DOSBox, " + std::to_string(host.size()) + " on the host";
  std::string why;
  for (size_t i = 0; i < host.size(); ++i) {
    if (dos[i] == host[i]) continue;
    std::string rows;
    for (int r = 1; r <= 25; ++r)
      if (CaptureRow(dos[i], r) != CaptureRow(host[i], r))
        rows += "\n  row " + std::to_string(r) + " DOSBox: " + CaptureRow(dos[i], r) + "\n  row " + std::to_string(r) +
                " host:   " + CaptureRow(host[i], r);
    // No differing rows means the texts agree once trailing blanks are cut, though the bytes do
    // not.
    why += "capture " + std::to_string(i + 1) + " differs" + (rows.empty() ? " in attributes or cursor" : rows) + "\n";
  }
  return why;
}

}  // namespace dos_engines
