// Changing disks inside a running DOSBox: a key script's disk lines, which
// the resident helper carries out with DOSBox's own MOUNT and IMGMOUNT
// while the installer waits for a key, for folders and floppy images, and
// an empty drive. After the run the batch file looks at what is on A:.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dos/dos_engines.h"
#include "tools/common/child_process.h"
#include "tests/tool_process.h"

namespace {

using namespace dos_engines;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct DiskChange : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string d1 = dir + "/d1", d2 = dir + "/d2";
  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    std::filesystem::create_directories(d1);
    std::filesystem::create_directories(d2);
    testing_support::ProcessResult built = testing_support::Vexapack(
        {"build", "-o", d1 + "/INSTALL.EXE", std::string(VEXA_SOURCE_DIR) + "/examples/demo"});
    ASSERT_EQ(built.code, 0) << built.err;
    WriteFile(d1 + "/ONE.TXT", {'1'});
    WriteFile(d2 + "/TWO.TXT", {'2'});
  }
  // What the batch file finds on A: once the installer has ended: "1" for
  // disk 1, "2" for disk 2, "" for neither; the current drive in *current.
  std::string OnDriveA(Scene scene, int* code, std::string* current = nullptr) {
    std::string found;
    vexarun::DosboxExtras extras;
    extras.after = {"if exist A:\\ONE.TXT echo 1>>@:\\DISK.TXT", "if exist A:\\TWO.TXT echo 2>>@:\\DISK.TXT",
                    "if exist ONE.TXT echo A>>@:\\DRIVE.TXT", "if exist TWO.TXT echo A>>@:\\DRIVE.TXT"};
    extras.inspect = [&](const std::string& folder) {
      testing_support::Bytes disk = ReadFile(folder + "/DISK.TXT"), drive = ReadFile(folder + "/DRIVE.TXT");
      found.assign(disk.begin(), disk.end());
      if (current) current->assign(drive.begin(), drive.end());
    };
    Outcome dos = RunDosbox(scene, extras);
    *code = dos.code;
    while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
    return found;
  }
};

TEST_F(DiskChange, ADiskLineChangesTheFolderOrImageInTheDriveWhileTheInstallerRuns) {
  std::string i1 = dir + "/DISK1.IMG", i2 = dir + "/DISK2.IMG";
  bool images = child_process::OnPath("mformat");
  if (images) {
    for (auto [image, extra] : {std::pair<std::string, std::string>{i1, d1 + "/ONE.TXT"}, {i2, d2 + "/TWO.TXT"}}) {
      testing_support::ProcessResult r = testing_support::Vexapack({"image", "-o", image, d1 + "/INSTALL.EXE", extra});
      ASSERT_EQ(r.code, 0) << r.err;
    }
  }
  struct Case {
    std::vector<std::string> disks;
    std::string keys, found;
  } cases[] = {
      {{d1, d2}, "disk A: 2\nESC\n", "2"},
      {{d1, d2}, "ENTER\ndisk A: 2\ndisk A: 1\nESC\nESC\n", "1"},
      {{d1, d2}, "disk A: empty\nESC\n", ""},
      {{i1, i2}, "disk A: 2\nESC\n", "2"},
      {{i1, i2}, "disk A: 2\ndisk A: empty\nESC\n", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.disks[0] + ": " + k.keys);
    if (!images && k.disks[0] == i1) continue;
    Scene scene;
    scene.keys = k.keys;
    bool folders = k.disks[0] == d1;
    // The host engine checks the start directory, which it cannot on an image.
    scene.start = folders ? "A:\\" : "C:\\";
    scene.disks['A'] = k.disks;
    int code;
    std::string current;
    EXPECT_EQ(OnDriveA(scene, &code, &current), k.found);
    EXPECT_EQ(code, 0);
    // A: stays the current drive when a disk is in it.
    if (folders && !k.found.empty()) {
      EXPECT_EQ(current.substr(0, 1), "A");
    }
  }
}

TEST_F(DiskChange, TheSameKeysGiveTheSameCapturesOnBothEngines) {
  Scene scene;
  scene.keys = "ENTER\ndisk A: 2\nESC\ndisk A: 1\nENTER\n";
  scene.disks['A'] = {d1, d2};
  Outcome host = RunHost(scene);
  Outcome dos = RunDosbox(scene);
  EXPECT_EQ(dos.code, host.code);
  ASSERT_EQ(dos.screens.size(), host.screens.size());
  for (size_t i = 0; i < host.screens.size(); ++i) EXPECT_EQ(dos.screens[i], host.screens[i]) << "capture " << i + 1;
}

}  // namespace
