// The demo's installer, built from its product file, on a floppy image made
// by vexapack image, mounted in DOSBox as A: with imgmount through vexarun
// --drive A=DISK.IMG, and on the host engine as the folder of the image's
// files: it installs into C: what the host engine installs from a folder,
// with the same captures and exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dos/dos_engines.h"
#include "tools/common/child_process.h"
#include "tests/tool_process.h"

namespace {

using namespace dos_engines;
using Result = testing_support::ProcessResult;
using testing_support::ToolPath;

struct FloppyRun : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string installer = dir + "/INSTALL.EXE", image = dir + "/DISK.IMG";

  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    if (!child_process::OnPath("mformat")) GTEST_SKIP() << "mtools is not installed (apt-get install mtools)";
    std::string demo = std::string(VEXA_SOURCE_DIR) + "/examples/demo";
    // examples/demo/vexa.toml names the configuration program in build/ of
    // the checkout; this build tree's is linked where the file looks for it.
    std::string checkout = dir + "/checkout";
    std::filesystem::create_directories(checkout + "/examples");
    std::filesystem::create_directories(checkout + "/build/demo");
    std::filesystem::create_directory_symlink(demo, checkout + "/examples/demo");
    std::filesystem::create_symlink(std::string(VEXA_BUILD_DIR) + "/demo/CONFIG.EXE",
                                    checkout + "/build/demo/CONFIG.EXE");
    Result built = testing_support::Vexapack({"build", "-f", checkout + "/examples/demo/vexa.toml", "-o", installer});
    ASSERT_EQ(built.code, 0) << built.err;
    Result imaged = testing_support::Vexapack({"image", "-o", image, "--label", "VEXA DEMO", installer,
                                            demo + "/README.TXT"});
    ASSERT_EQ(imaged.code, 0) << imaged.err;
  }
};

TEST_F(FloppyRun, InstallerOnTheImageInstallsWhatTheHostEngineInstalls) {
  const std::string keys = "ENTER\nENTER\nENTER\nESC\n";
  Scene scene;
  scene.installer = testing_support::ReadFile(installer);
  scene.keys = keys;
  Outcome host = RunHost(scene);
  ASSERT_EQ(host.code, 0);

  // In DOSBox from the image mounted, on the host engine from its files.
  for (const char* engine : {"--dosbox", "--real-time"}) {
    SCOPED_TRACE(engine);
    std::string c = dir + "/c" + engine, screens = dir + "/screens" + engine, keyFile = dir + "/keys.txt";
    std::filesystem::create_directories(c);
    testing_support::WriteFile(keyFile, testing_support::Bytes(keys.begin(), keys.end()));
    Result run = testing_support::RunProcess({ToolPath("vexarun"), engine, "--keys", keyFile, "--screens", screens,
                                              "--drive", "A=" + image, "--drive", "C=" + c, "--start", "C:\\",
                                              "A:\\INSTALL.EXE"});
    EXPECT_EQ(run.code, 0) << run.err;
    std::map<std::string, std::string> tree = Tree(c);
    EXPECT_EQ(tree, Tree(host.c));
    // The folder VEXA/ with the demo's files, its product file left out and
    // its configuration program added.
    size_t demoFiles = static_cast<size_t>(std::distance(
        std::filesystem::directory_iterator(std::string(VEXA_SOURCE_DIR) + "/examples/demo"),
        std::filesystem::directory_iterator()));
    EXPECT_EQ(tree.size(), 1 + demoFiles - 1 + 1);
    EXPECT_EQ(tree.count("VEXA/CONFIG.EXE"), 1u);
    EXPECT_EQ(tree.count("VEXA/VEXA.TOML"), 0u);
    ASSERT_EQ(testing_support::Names(screens).size(), 2 * host.screens.size());
    for (size_t i = 0; i < host.screens.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/%04zu.scr", i + 1);
      testing_support::Bytes shot = testing_support::ReadFile(screens + name);
      EXPECT_EQ(std::string(shot.begin(), shot.end()), host.screens[i]) << "capture " << i + 1;
    }
  }
}

TEST_F(FloppyRun, AnInstallerThatIsNotOnTheImageIsAUsageErrorNotASuccess) {
  std::string c = dir + "/c", keyFile = dir + "/keys.txt";
  std::string readme = std::string(VEXA_SOURCE_DIR) + "/examples/demo/README.TXT";
  std::filesystem::create_directories(c);
  testing_support::WriteFile(keyFile, testing_support::Bytes{'E', 'S', 'C', '\n'});
  struct Case {
    std::string image, installer, err;
  } cases[] = {
      {image, "A:\\SETUP.EXE", "A:\\SETUP.EXE: DOSBox finds no such file on drive A: (" + image + ")"},
      {image, "A:\\SUB\\INSTALL.EXE", "A:\\SUB\\INSTALL.EXE: DOSBox finds no such file on drive A:"},
      {readme, "A:\\INSTALL.EXE", "A:\\INSTALL.EXE: DOSBox finds no such file on drive A: (" + readme + ")"},
      {image, "A:\\INSTALL.EXE D", "A:\\INSTALL.EXE D: DOSBox needs a DOS 8.3 file name"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.installer);
    Result r = testing_support::RunProcess({ToolPath("vexarun"), "--dosbox", "--keys", keyFile, "--drive", "A=" + k.image,
                                  "--drive", "C=" + c, k.installer});
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.err.rfind("vexarun: " + k.err, 0), 0u) << r.err;
  }
}

TEST_F(FloppyRun, APercentSignInAPathMountsThatPath) {
  // DOS expands %1 in a batch line: "c%1x" would become "cx", a folder
  // nobody mapped.
  std::string keyFile = dir + "/keys.txt", odd = dir + "/i%1n";
  testing_support::WriteFile(keyFile, testing_support::Bytes{'E', 'N', 'T', 'E', 'R', '\n', 'E', 'N', 'T', 'E', 'R',
                                                             '\n', 'E', 'N', 'T', 'E', 'R', '\n', 'E', 'S', 'C', '\n'});
  std::filesystem::create_directories(odd);
  std::filesystem::copy_file(installer, odd + "/SET%1UP.EXE");
  std::filesystem::copy_file(image, dir + "/d%1k.img");
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"--drive", "A=" + dir + "/d%1k.img", "A:\\INSTALL.EXE"}},
      {{odd + "/SET%1UP.EXE"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args.back());
    std::string c = dir + "/c%1x";
    std::filesystem::remove_all(c);
    std::filesystem::create_directories(c);
    std::vector<std::string> args = {ToolPath("vexarun"), "--dosbox", "--keys", keyFile, "--drive", "C=" + c};
    args.insert(args.end(), k.args.begin(), k.args.end());
    Result r = testing_support::RunProcess(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(c + "/VEXA/README.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/cx"));
  }
}

// The host engine takes an image as the folder of its files, which mtools
// copies out; a file mtools cannot read as an image is a usage error.
TEST(FloppyDrive, AnImageTheHostEngineCannotUnpackIsAUsageError) {
  if (!child_process::OnPath("mcopy")) GTEST_SKIP() << "mtools is not installed (apt-get install mtools)";
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/DISK.IMG", testing_support::Bytes(1024, 0));
  testing_support::WriteFile(dir + "/keys.txt", testing_support::Bytes{'E', 'S', 'C', '\n'});
  Result r = testing_support::RunProcess({ToolPath("vexarun"), "--keys", dir + "/keys.txt", "--drive", "A=" + dir + "/DISK.IMG",
                                "A:\\INSTALL.EXE"});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.err.rfind("vexarun: " + dir + "/DISK.IMG: is not a floppy image mtools can read", 0), 0u) << r.err;
}

}  // namespace
