// Destinations that fail under the installer in DOSBox, against the host
// engine's faults of the same kind: a disk that fills up (a 360 KB floppy
// image as C:), a write-protected one (DOSBox 0.74 has none: vexarun
// mounts the folder as a CD-ROM drive, which refuses writes likewise), and
// a write that meets a critical error (DISKERR.COM raises INT 24h, which
// DOSBox itself never does).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/capture_file.h"
#include "tests/dos/dos_engines.h"
#include "tools/common/child_process.h"

namespace {

using namespace dos_engines;
namespace fs = std::filesystem;

struct DiskFaultRun : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    if (!child_process::OnPath("mformat")) GTEST_SKIP() << "mtools is not installed (apt-get install mtools)";
  }
};

// The captures NNNN.scr of folder, in order.
std::vector<std::string> Captures(const std::string& folder) {
  std::vector<std::string> shots;
  std::string capture;
  for (int n = 1; host::ReadCaptureFile(folder, n, &capture) != host::CaptureRead::kMissing; ++n)
    shots.push_back(capture);
  return shots;
}

// 600 KB of data that does not compress, for a 360 KB floppy (354 KB free):
// the third file fills it. In DOSBox the third was left cut at the size the
// disk took and the last two as empty entries.
TEST_F(DiskFaultRun, FilesThatNoLongerFitAreRemovedNotLeftCut) {
  pack::Payload p;
  p.requiredKb = 100;  // no space warning: the run is about the writes
  for (int i = 1; i <= 5; ++i)
    p.files.push_back(testing_support::DatedFile("R" + std::to_string(i) + ".BIN",
                                                 testing_support::Pattern(120000, static_cast<uint32_t>(i))));
  Bytes installer = testing_support::Installer(p, Stub());
  const std::string keys = "ENTER\nENTER\nENTER\nENTER\n";  // the last one ends the warning

  // Started on A:, since vexarun looks into no image for a start directory.
  testing_support::InstallRig m = testing_support::MakeInstallRig(installer, keys, "A:\\");
  m.config.screensDir = dir + "/host";
  m.host->faults.diskBytesLeft = 300000;
  int hostCode = testing_support::RunInstaller(&m);
  EXPECT_EQ(hostCode, 4);

  std::string image = dir + "/C.IMG", dosScreens = dir + "/dos", installed = dir + "/installed";
  child_process::Result made = child_process::Run({"mformat", "-C", "-f", "360", "-i", image, "::"});
  ASSERT_EQ(made.code, 0) << made.err;
  host::Config cfg = m.config;
  cfg.drives['C'] = image;
  cfg.screensDir = dosScreens;
  vexarun::Options options;
  options.installer = m.installerPath;
  options.screensDir = dosScreens;
  EXPECT_EQ(vexarun::RunInDosbox(options, cfg, {}), hostCode);

  fs::create_directories(installed);
  child_process::Result copied =
      child_process::Run({"mcopy", "-s", "-n", "-m", "-i", image, "::/VEXA", installed + "/"});
  ASSERT_EQ(copied.code, 0) << copied.err;
  std::map<std::string, std::string> tree = Tree(installed), hostTree = Tree(m.c);
  EXPECT_EQ(tree.size(), 3u);  // VEXA/ with R1.BIN and R2.BIN
  EXPECT_EQ(tree, hostTree);
  Bytes r2 = testing_support::Pattern(120000, 2);
  EXPECT_EQ(tree["VEXA/R2.BIN"], std::string(r2.begin(), r2.end()));

  std::vector<std::string> hostShots = Captures(m.config.screensDir), dosShots = Captures(dosScreens);
  std::string differ = CapturesDiffer(dosShots, hostShots);
  EXPECT_TRUE(differ.empty()) << differ;
  bool warned = false;
  for (const std::string& shot : dosShots)
    for (int r = 1; r <= 25; ++r) warned = warned || CaptureRow(shot, r).find("WARNING !") != std::string::npos;
  EXPECT_TRUE(warned);
}

// Nothing is written, no "Abort, Retry, Fail?" comes over the screen: the
// folder cannot be made (the warning, then Esc), and in a folder that is
// there already every file fails (the warning, exit 4).
TEST_F(DiskFaultRun, AWriteProtectedDestinationFailsItsFilesWithoutAsking) {
  pack::Payload p;
  p.requiredKb = 0;  // a CD-ROM drive has no free space to tell
  p.files = {testing_support::DatedFile("A.TXT", testing_support::Text(500, 1)),
             testing_support::DatedFile("B.TXT", testing_support::Text(700, 2))};
  Bytes installer = testing_support::Installer(p, Stub());
  struct Case {
    bool folderThere;
    std::string keys;
    int code;
  } cases[] = {
      {false, "ENTER\nENTER\nESC\n", 0},
      {true, "ENTER\nENTER\nENTER\nENTER\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Scene scene;
    scene.installer = installer;
    scene.keys = c.keys;
    scene.writeProtected = {'C'};
    if (c.folderThere) scene.driveC["VEXA/KEEP.TXT"] = testing_support::Text(10, 3);
    Outcome host = RunHost(scene);
    Outcome dos = RunDosbox(scene);
    EXPECT_EQ(host.code, c.code);
    EXPECT_EQ(dos.code, c.code);
    std::string differ = CapturesDiffer(dos.screens, host.screens);
    EXPECT_TRUE(differ.empty()) << differ;
    std::map<std::string, std::string> want;
    if (c.folderThere) want = {{"VEXA/", ""}, {"VEXA/KEEP.TXT", Tree(host.c)["VEXA/KEEP.TXT"]}};
    EXPECT_EQ(Tree(dos.c), want);
    EXPECT_EQ(Tree(host.c), want);
  }
}

// DISKERR.COM fails every write of B.TXT through INT 24h (a write-protected
// disk): the installer's handler answers Fail, so the write fails instead
// of "Abort, Retry, Fail?" over the screen; B.TXT is removed and listed
// failed, the copy goes on, the warning, exit 4. The host engine fails
// B.TXT alike.
TEST_F(DiskFaultRun, AWriteThatMeetsACriticalErrorFailsItsFileWithoutAsking) {
  pack::Payload p;
  p.requiredKb = 1;
  p.files = {testing_support::DatedFile("A.TXT", testing_support::Text(500, 1)),
             testing_support::DatedFile("B.TXT", testing_support::Text(20000, 2)),
             testing_support::DatedFile("C.TXT", testing_support::Text(700, 3))};
  Scene scene;
  scene.installer = testing_support::Installer(p, Stub());
  scene.keys = "ENTER\nENTER\nENTER\nENTER\n";
  scene.driveC["DISKERR.COM"] = testing_support::ReadFile(std::string(VEXA_BUILD_DIR) + "/dos/DISKERR.COM");
  scene.hostFaults.failCreate = {"B.TXT"};
  vexarun::DosboxExtras extras;
  extras.before = {"C:\\DISKERR.COM B.TXT"};
  Outcome host = RunHost(scene);
  Outcome dos = RunDosbox(scene, extras);
  EXPECT_EQ(host.code, 4);
  EXPECT_EQ(dos.code, 4);
  std::string differ = CapturesDiffer(dos.screens, host.screens);
  EXPECT_TRUE(differ.empty()) << differ;
  std::map<std::string, std::string> tree = Tree(dos.c);
  EXPECT_EQ(tree, Tree(host.c));
  EXPECT_TRUE(tree.count("VEXA/A.TXT"));
  EXPECT_TRUE(tree.count("VEXA/C.TXT"));
  EXPECT_FALSE(tree.count("VEXA/B.TXT"));
}

// The DOS build's own report of such a fault (LastDiskFault, for the
// callers that offer a retry): write-protected after the failed write, no
// disk fault after a file that is not there.
TEST_F(DiskFaultRun, TheDosBuildTellsAWriteProtectedDiskFromOtherFailures) {
  Scene scene;
  scene.installer = testing_support::ReadFile(std::string(VEXA_BUILD_DIR) + "/dos/FAULTPRB.COM");
  scene.driveC["DISKERR.COM"] = testing_support::ReadFile(std::string(VEXA_BUILD_DIR) + "/dos/DISKERR.COM");
  vexarun::DosboxExtras extras;
  extras.before = {"C:\\DISKERR.COM B.TXT"};
  Outcome dos = RunDosbox(scene, extras);
  EXPECT_EQ(dos.code, 0x10 | static_cast<int>(DiskFault::kWriteProtected));
}

}  // namespace
