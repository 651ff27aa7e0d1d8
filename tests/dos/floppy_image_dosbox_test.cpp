// The demo's installer, built from its product file, on a floppy image made
// by vexapack image, mounted in DOSBox as A: with imgmount through vexarun
// --drive A=DISK.IMG, and on the host engine as the folder of the image's
// files: it installs into C: what the host engine installs from a folder,
// with the same captures and exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dos/dos_engines.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"
#include "tools/common/child_process.h"
#include "tools/common/fat12_reader.h"
#include "tools/common/fat12_writer.h"

namespace {

using namespace dos_engines;
using Result = testing_support::ProcessResult;
using testing_support::ToolPath;

struct FloppyRun : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string installer = dir + "/INSTALL.EXE", image = dir + "/DISK.IMG";

  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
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

// An installer file of whole 512-byte sectors (bytes behind its load image
// make it so), whose checksums have the DOS build ask for the file's
// length: on the image its files install with exit code 0 as on the host
// engine. (DOSBox's files on an image, once moved to an end on a sector
// boundary and back, read on from the wrong place.)
TEST_F(FloppyRun, AnInstallerOfWholeSectorsReadsOnWhereItStood) {
  const std::string keys = "ENTER\nENTER\nENTER\nESC\n", keyFile = dir + "/keys.txt";
  testing_support::WriteFile(keyFile, testing_support::Bytes(keys.begin(), keys.end()));
  testing_support::Bytes whole = testing_support::ReadFile(installer);
  whole.resize((whole.size() + 511) / 512 * 512);
  std::string sectors = dir + "/sectors", disk = dir + "/sectors.img", c = dir + "/c-sectors";
  std::filesystem::create_directories(sectors);
  std::filesystem::create_directories(c);
  testing_support::WriteFile(sectors + "/INSTALL.EXE", whole);
  ASSERT_EQ(testing_support::Vexapack({"image", "-o", disk, sectors + "/INSTALL.EXE"}).code, 0);
  Scene scene;
  scene.installer = whole;
  scene.keys = keys;
  Outcome host = RunHost(scene);
  ASSERT_EQ(host.code, 0);
  Result run = testing_support::RunProcess({ToolPath("vexarun"), "--dosbox", "--keys", keyFile, "--drive", "A=" + disk,
                                            "--drive", "C=" + c, "--start", "C:\\", "A:\\INSTALL.EXE"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Tree(c), Tree(host.c));
}

// DOSBox mounts vexapack's image of every floppy format and installs from
// it what the host engine installs.
TEST_F(FloppyRun, DosboxInstallsFromAnImageOfEveryFormat) {
  const std::string keys = "ENTER\nENTER\nENTER\nESC\n", keyFile = dir + "/keys.txt";
  testing_support::WriteFile(keyFile, testing_support::Bytes(keys.begin(), keys.end()));
  Scene scene;
  scene.installer = testing_support::ReadFile(installer);
  scene.keys = keys;
  Outcome host = RunHost(scene);
  ASSERT_EQ(host.code, 0);
  for (int kb : {360, 720, 1200, 2880}) {
    SCOPED_TRACE(kb);
    std::string disk = dir + "/disk" + std::to_string(kb) + ".img", c = dir + "/c" + std::to_string(kb);
    ASSERT_EQ(testing_support::Vexapack({"image", "-o", disk, "--format", std::to_string(kb), installer}).code, 0);
    std::filesystem::create_directories(c);
    Result run = testing_support::RunProcess({ToolPath("vexarun"), "--dosbox", "--keys", keyFile, "--drive",
                                              "A=" + disk, "--drive", "C=" + c, "--start", "C:\\",
                                              "A:\\INSTALL.EXE"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Tree(c), Tree(host.c));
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
      {readme, "A:\\INSTALL.EXE", readme + ": is not a floppy image vexarun can read"},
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
  // The percent sign is tried in the name of a mounted image, then in the folder and file name of
  // an installer given by its host path.
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"--drive", "A=" + dir + "/d%1k.img", "A:\\INSTALL.EXE"}},
      {{odd + "/SET%1UP.EXE"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args.back());
    std::string c = dir + "/c%1x";
    // Both cases install into the same folder, so it is emptied first; otherwise the README.TXT of
    // the first case would satisfy the check in the second.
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

// The host engine takes an image as the folder of its files, which vexarun
// reads out itself; a file it cannot read as an image is a usage error on
// both engines, named with the reason.
TEST(FloppyDrive, AnImageVexarunCannotReadIsAUsageError) {
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/DISK.IMG", testing_support::Bytes(1024, 0));
  testing_support::WriteFile(dir + "/keys.txt", testing_support::Bytes{'E', 'S', 'C', '\n'});
  for (const char* engine : {"--real-time", "--dosbox"}) {
    SCOPED_TRACE(engine);
    Result r = testing_support::RunProcess({ToolPath("vexarun"), engine, "--keys", dir + "/keys.txt", "--drive",
                                            "A=" + dir + "/DISK.IMG", "A:\\INSTALL.EXE"});
    EXPECT_EQ(r.code, 64);
    EXPECT_EQ(r.err, "vexarun: " + dir + "/DISK.IMG: is not a floppy image vexarun can read (no FAT parameter block in "
                     "its boot sector)\n");
  }
}


// A user's floppy image as C: on both engines. A product that does not fit
// is refused alike (the space warning, then exit 4, the same screens), and
// the image is left as it was whatever DOSBox did on the full disk; one that
// fits goes onto the image in DOSBox, beside the user's file.
struct UserImage : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string keys = dir + "/keys.txt";
  testing_support::Bytes userFile = testing_support::Text(3000, 5);

  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
    std::string k = "ENTER\nENTER\nENTER\nENTER\nENTER\nENTER\nENTER\nESC\n";
    testing_support::WriteFile(keys, testing_support::Bytes(k.begin(), k.end()));
  }
  testing_support::Bytes filler = testing_support::Pattern(300000, 8);
  // A fresh image of kb holding USER.TXT, and FILL.DAT of 300,000 bytes
  // when asked.
  std::string UserDisk(int kb, bool fill = false) {
    fat12::NewDisk disk;
    disk.format = FloppyFormatOf(kb);
    disk.files = {{"USER.TXT", DosStamp{0x5000, 0x2A21}, &userFile}};
    if (fill) disk.files.push_back({"FILL.DAT", DosStamp{0x5000, 0x2A21}, &filler});
    testing_support::Bytes image;
    std::string why;
    EXPECT_TRUE(fat12::WriteImage(disk, &image, &why)) << why;
    std::string path = dir + "/user" + std::to_string(kb) + ".img";
    testing_support::WriteFile(path, image);
    return path;
  }
  // An installer of a product of bytes stored, in a folder of its own.
  std::string Product(size_t bytes) {
    std::string product = dir + "/product" + std::to_string(bytes), out = dir + "/i" + std::to_string(bytes);
    std::filesystem::create_directories(product);
    std::filesystem::create_directories(out);
    testing_support::WriteFile(product + "/BIG.DAT", testing_support::Pattern(bytes, 3));
    Result built = testing_support::Vexapack(
        {"build", "--store", "--config-program", "none", "-o", out + "/INSTALL.EXE", product});
    EXPECT_EQ(built.code, 0) << built.err;
    return out + "/INSTALL.EXE";
  }
  Result Run(const char* engine, const std::string& image, const std::string& installer, const std::string& screens) {
    return testing_support::RunProcess({ToolPath("vexarun"), engine, "--keys", keys, "--screens", screens, "--drive",
                                        "C=" + image, installer});
  }
};

// DOSBox 0.74 writes past the end of these full images, over the boot
// sector and the FAT; the run then leaves the image as it was and says so.
TEST_F(UserImage, AProductThatDoesNotFitIsRefusedAlikeAndADamagedImageNotPutBack) {
  for (int kb : {360, 1200}) {
    SCOPED_TRACE(kb);
    std::string image = UserDisk(kb, kb == 1200), installer = Product(kb == 360 ? 600000 : 1000000);
    testing_support::Bytes before = testing_support::ReadFile(image);
    std::string host = dir + "/host" + std::to_string(kb), dos = dir + "/dos" + std::to_string(kb);
    Result onHost = Run("--real-time", image, installer, host);
    EXPECT_EQ(onHost.code, 4) << onHost.err;
    Result inDosbox = Run("--dosbox", image, installer, dos);
    EXPECT_EQ(inDosbox.code, 4) << inDosbox.err;
    EXPECT_EQ(inDosbox.err.rfind("vexarun: " + image + ": left as it was, without what the run wrote to it: DOSBox's "
                                 "copy of it changed size from ", 0), 0u) << inDosbox.err;
    EXPECT_TRUE(testing_support::ReadFile(image) == before) << "the user's image changed";
    std::vector<std::string> shots = testing_support::Names(host);
    ASSERT_EQ(shots, testing_support::Names(dos));
    bool warned = false;
    for (const std::string& shot : shots) {
      testing_support::Bytes a = testing_support::ReadFile(host + "/" + shot), b = testing_support::ReadFile(dos + "/" + shot);
      EXPECT_TRUE(a == b) << shot;
      warned = warned || std::string(a.begin(), a.end()).find("WARNING !") != std::string::npos;
    }
    EXPECT_TRUE(warned);
  }
}

TEST_F(UserImage, AProductThatFitsGoesOntoTheImageBesideTheUsersFile) {
  std::string image = UserDisk(1440), installer = Product(400000);
  Result r = Run("--dosbox", image, installer, dir + "/dos");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  testing_support::Bytes after = testing_support::ReadFile(image);
  ASSERT_EQ(after.size(), 1474560u);
  fat12::Disk disk;
  std::string why;
  ASSERT_TRUE(fat12::ReadDisk(after.data(), after.size(), &disk, &why)) << why;
  std::map<std::string, testing_support::Bytes> files;
  for (const fat12::DiskEntry& e : disk.entries)
    if (!e.folder) files[e.path] = fat12::FileBytes(after.data(), disk, e);
  EXPECT_TRUE(files["USER.TXT"] == userFile);
  EXPECT_TRUE(files["VEXA\\BIG.DAT"] == testing_support::Pattern(400000, 3));
  if (std::filesystem::exists("/usr/sbin/fsck.fat")) {
    child_process::Result fsck = child_process::Run({"/usr/sbin/fsck.fat", "-n", image});
    EXPECT_EQ(fsck.code, 0) << fsck.out;
  }
}

}  // namespace
