// A product of about 4 MB cut for 1440 KB floppies and installed on the host
// engine and in DOSBox: from one folder without a prompt, from the disks in
// order with one prompt per disk, and the faults a set of disks can have.
#include <gtest/gtest.h>

#include <filesystem>

#include "format/volume_format.h"
#include "tests/dos/dos_engines.h"
#include "tests/tool_process.h"

namespace {

using namespace dos_engines;
namespace fs = std::filesystem;
using testing_support::Random;
using testing_support::ReadFile;
using testing_support::WriteFile;

struct Set {
  std::string dir, product, folder;  // folder: every volume in one place
  std::vector<std::string> disks;     // DISK1 (INSTALL.EXE, INSTALL.002), DISK2, ...
  std::string other;                  // a disk 2 of another build of the product
};

// Builds the product, the set in one folder and the set on its disks, once.
const Set& TheSet() {
  static Set set = [] {
    Set s;
    s.dir = testing_support::ScratchDir();
    s.product = s.dir + "/product";
    for (const char* sub : {"/TEXT", "/CODE", "/DATA"}) fs::create_directories(s.product + sub);
    for (int i = 0; i < 6; ++i) WriteFile(s.product + "/TEXT/T" + std::to_string(i) + ".TXT", testing_support::Text(220000, i));
    WriteFile(s.product + "/CODE/PROGRAM.EXE", testing_support::Pattern(400000, 7));
    WriteFile(s.product + "/README.TXT", testing_support::Text(5000, 9));
    for (int i = 0; i < 3; ++i) WriteFile(s.product + "/DATA/R" + std::to_string(i) + ".BIN", Random(900000, i));
    s.folder = s.dir + "/all";
    fs::create_directories(s.folder);
    testing_support::ProcessResult built = testing_support::Vexapack(
        {"build", "--disk", "1440", "--date", "1995-06-01T12:00:00", "-o", s.folder + "/INSTALL.EXE", s.product});
    EXPECT_EQ(built.code, 0) << built.err;
    // Each volume on the disk its header names (byte 10).
    for (const auto& entry : fs::directory_iterator(s.folder)) {
      Bytes b = ReadFile(entry.path().string());
      size_t disk = entry.path().extension() == ".EXE" ? 1 : b[10];
      if (s.disks.size() < disk) s.disks.resize(disk);
      s.disks[disk - 1] = s.dir + "/disk" + std::to_string(disk);
      fs::create_directories(s.disks[disk - 1]);
      fs::copy_file(entry.path(), s.disks[disk - 1] + "/" + entry.path().filename().string());
    }
    std::string otherBuild = s.dir + "/otherbuild";
    fs::create_directories(otherBuild);
    built = testing_support::Vexapack({"build", "--disk", "1440", "--default-dir", "C:\\OTHER", "-o",
                                    otherBuild + "/INSTALL.EXE", s.product});
    EXPECT_EQ(built.code, 0) << built.err;
    s.other = s.dir + "/other2";
    fs::create_directories(s.other);
    fs::copy_file(otherBuild + "/INSTALL.003", s.other + "/INSTALL.003");
    return s;
  }();
  return set;
}

// The keys to the copy phase: welcome, directory, confirmation.
const char kToCopy[] = "ENTER\nENTER\nENTER\n";

// Every capture's rows joined, one string per capture.
std::vector<std::string> Texts(const Outcome& o) {
  std::vector<std::string> texts;
  for (const std::string& screen : o.screens) {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += CaptureRow(screen, row) + "\n";
    texts.push_back(text);
  }
  return texts;
}

int CountWith(const std::vector<std::string>& texts, const std::string& what) {
  int n = 0;
  for (const std::string& t : texts) n += t.find(what) != std::string::npos;
  return n;
}

std::map<std::string, std::string> Installed(const Outcome& o) {
  return testing_support::Tree(o.c + "/VEXA");
}

TEST(VolumeSet, InstallsFromOneFolderWithoutAPromptAndFromTheDisksWithOnePromptPerDisk) {
  const Set& set = TheSet();
  ASSERT_EQ(set.disks.size(), 3u) << "about 4 MB on 1440 KB floppies: three disks";
  std::map<std::string, std::string> product = testing_support::Tree(set.product);

  Scene folder;
  folder.keys = std::string(kToCopy) + "ESC\n";
  folder.disks['A'] = {set.folder};
  Outcome fromFolder = RunHost(folder);
  EXPECT_EQ(fromFolder.code, 0);
  EXPECT_EQ(Installed(fromFolder), product);
  EXPECT_EQ(CountWith(Texts(fromFolder), "Insert disk"), 0);

  Scene disks;
  disks.keys = std::string(kToCopy) + "disk A: 2\nENTER\ndisk A: 3\nENTER\nESC\n";
  disks.disks['A'] = set.disks;
  Outcome fromDisks = RunHost(disks);
  EXPECT_EQ(fromDisks.code, 0);
  EXPECT_EQ(Installed(fromDisks), product);
  std::vector<std::string> texts = Texts(fromDisks);
  EXPECT_EQ(CountWith(texts, "Insert disk"), 2);
  EXPECT_EQ(CountWith(texts, "Insert disk 2 of VEXA into drive A: and press"), 1);
  EXPECT_EQ(CountWith(texts, "Insert disk 3 of VEXA into drive A: and press"), 1);
}

// A fault at the disk prompt, then the right disks: what the prompt says
// and on how many captures.
struct PromptCase {
  const char* what;
  std::vector<std::string> disks;
  const char* keys;
  const char* shown;
  int times;
};

std::vector<PromptCase> PromptCases(const Set& set) {
  return {
      {"the wrong disk", set.disks, "disk A: 3\nENTER\ndisk A: 2\nENTER\ndisk A: 3\nENTER\n",
       "That is disk 3; insert disk 2 of VEXA", 1},
      {"a disk of another set", {set.disks[0], set.other, set.disks[1], set.disks[2]},
       "disk A: 2\nENTER\ndisk A: 3\nENTER\ndisk A: 4\nENTER\n", "That is a disk of another product or version;", 1},
      {"an empty drive", set.disks, "disk A: empty\nENTER\ndisk A: 2\nENTER\ndisk A: 3\nENTER\n",
       "Insert disk 2 of VEXA", 2},
  };
}

// A run to the copy with a prompt case's disks in A:, its keys, then Esc.
Scene PromptScene(const PromptCase& c) {
  Scene scene;
  scene.keys = std::string(kToCopy) + c.keys + "ESC\n";
  scene.disks['A'] = c.disks;
  return scene;
}

// Each fault at the disk prompt, then the right disks: the prompt says what
// stood in the drive, and the set installs whole.
TEST(VolumeSet, APromptSaysWhatStandsInTheDriveAndTheRightDiskGoesOn) {
  const Set& set = TheSet();
  std::map<std::string, std::string> product = testing_support::Tree(set.product);
  for (const PromptCase& c : PromptCases(set)) {
    SCOPED_TRACE(c.what);
    Scene scene = PromptScene(c);
    Outcome o = RunHost(scene);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(Installed(o), product);
    EXPECT_EQ(CountWith(Texts(o), c.shown), c.times);
  }
}

// Esc at a disk prompt stops as Esc between two files does: the file cut
// short by the volume's end is removed, the teardown runs.
TEST(VolumeSet, EscAtADiskPromptLeavesNoCutFile) {
  const Set& set = TheSet();
  std::string missing = testing_support::ScratchDir();
  fs::copy_file(set.folder + "/INSTALL.EXE", missing + "/INSTALL.EXE");
  fs::copy_file(set.folder + "/INSTALL.002", missing + "/INSTALL.002");
  fs::copy_file(set.folder + "/INSTALL.004", missing + "/INSTALL.004");
  for (const std::vector<std::string>& disks : {set.disks, std::vector<std::string>{missing}}) {
    Scene scene;
    scene.keys = std::string(kToCopy) + "ESC\n";
    scene.disks['A'] = disks;
    Outcome o = RunHost(scene);
    EXPECT_EQ(o.code, 0);
    std::vector<std::string> texts = Texts(o);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts[texts.size() - 2].find("disk 2 of VEXA into"), std::string::npos) << texts[texts.size() - 2];
    EXPECT_EQ(texts.back(), std::string(25, '\n')) << "the teardown ran";
    // Every file installed is whole: the one cut at the prompt is gone.
    std::map<std::string, std::string> installed = Installed(o), product = testing_support::Tree(set.product);
    EXPECT_FALSE(installed.empty());
    for (const auto& [path, contents] : installed)
      if (path.back() != '/') {
        EXPECT_EQ(contents, product[path]) << path;
      }
    EXPECT_LT(installed.size(), product.size());
  }
}

// A key script that ends at a disk prompt: the run ends with 65, and the
// file cut short at the prompt is removed as Esc there removes it.
void ExpectEveryInstalledFileWhole(const Set& set, const Outcome& o) {
  std::map<std::string, std::string> installed = Installed(o), product = testing_support::Tree(set.product);
  EXPECT_FALSE(installed.empty());
  for (const auto& [path, contents] : installed)
    if (path.back() != '/') {
      EXPECT_EQ(contents, product[path]) << path;
    }
}

// The set's disks in drive A:, the key script keys.
Scene OnTheSetsDisks(const Set& set, const std::string& keys) {
  Scene scene;
  scene.keys = keys;
  scene.disks['A'] = set.disks;
  return scene;
}

Scene KeysEndAtTheDiskPrompt(const Set& set) { return OnTheSetsDisks(set, kToCopy); }

TEST(VolumeSet, AKeyScriptThatEndsAtADiskPromptLeavesNoCutFile) {
  const Set& set = TheSet();
  Outcome o = RunHost(KeysEndAtTheDiskPrompt(set));
  EXPECT_EQ(o.code, 65);
  ASSERT_FALSE(o.screens.empty());
  EXPECT_NE(Texts(o).back().find("disk 2 of VEXA into"), std::string::npos);
  ExpectEveryInstalledFileWhole(set, o);
}

// A floppy pulled in the middle of the copy and put back: disk 1 while its
// first files are read, then disk 2 in the middle of its volume. The read
// fails on the handle the system closed; the prompt asks for the disk
// again, and the installer opens the volume again, checks it by its header
// and reads on where it stopped: the set installs whole, with one prompt
// per pulled disk beside the plain ones.
Scene PulledDisksScene(const Set& set) {
  return OnTheSetsDisks(set, std::string(kToCopy) +
                                 "disk A: empty\npoll 1:\n"  // disk 1 pulled after the first file
                                 "disk A: 1\nENTER\n"        // put back at the prompt
                                 "disk A: 2\nENTER\n"        // the plain prompt for disk 2
                                 "disk A: empty\npoll 6:\n"  // disk 2 pulled in the middle of its volume
                                 "disk A: 2\nENTER\n"
                                 "disk A: 3\nENTER\nESC\n");
}

void ExpectPulledDisksInstallWhole(const Set& set, const Outcome& o) {
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Installed(o) == testing_support::Tree(set.product)) << "the product installs whole";
  std::vector<std::string> texts = Texts(o);
  EXPECT_EQ(CountWith(texts, "The disk cannot be read; insert disk 1 of VEXA"), 1);
  EXPECT_EQ(CountWith(texts, "The disk cannot be read; insert disk 2 of VEXA"), 1);
  EXPECT_EQ(CountWith(texts, "Insert disk 2 of VEXA into drive A: and press"), 1);
  EXPECT_EQ(CountWith(texts, "Insert disk 3 of VEXA into drive A: and press"), 1);
}

TEST(VolumeSet, APulledDiskPutBackIsOpenedAgainAndReadOnWhereTheReadStopped) {
  const Set& set = TheSet();
  Outcome o = RunHost(PulledDisksScene(set));
  ExpectPulledDisksInstallWhole(set, o);
}

// A poll line whose check went by while the line before it waited for a
// disk prompt (checks 2 and on pass while disk 1's files are copied) is
// typed at the next check, and the lines behind it are reached.
Scene LatePollScene(const Set& set) {
  return OnTheSetsDisks(set, std::string(kToCopy) + "poll 1:\ndisk A: 2\nENTER\npoll 2:\ndisk A: 3\nENTER\nESC\n");
}

TEST(VolumeSet, APollLineWhoseCheckWentByIsTypedAtTheNextCheck) {
  const Set& set = TheSet();
  Outcome o = RunHost(LatePollScene(set));
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(Installed(o) == testing_support::Tree(set.product));
}

// A copy of the set in one folder, INSTALL.002 changed by change.
std::string WithVolumeTwoChanged(const Set& set, void (*change)(Bytes* volume)) {
  std::string damaged = testing_support::ScratchDir();
  for (const auto& entry : fs::directory_iterator(set.folder))
    fs::copy_file(entry.path(), damaged + "/" + entry.path().filename().string());
  Bytes v2 = ReadFile(damaged + "/INSTALL.002");
  change(&v2);
  WriteFile(damaged + "/INSTALL.002", v2);
  return damaged;
}

// A copy of the set in one folder, one bit of INSTALL.002 flipped.
std::string WithAFlippedByteInVolumeTwo(const Set& set) {
  return WithVolumeTwoChanged(set, [](Bytes* v2) { (*v2)[v2->size() / 2] ^= 0x10; });
}

// A flipped byte in volume 2, and volume 2 counting more bytes than the
// announced length leaves the stream (as when the length wrapped past
// 4 GiB, found before a byte of the volume is read): damage either way.
TEST(VolumeSet, AVolumeTwoDamagedOrAtOddsWithTheAnnouncedLengthIsDamage) {
  const Set& set = TheSet();
  struct Case {
    const char* what;
    std::string folder;
  } cases[] = {
      {"a flipped byte", WithAFlippedByteInVolumeTwo(set)},
      {"a count the announced length cannot hold",
       WithVolumeTwoChanged(set, [](Bytes* v2) { PutLe32(v2->data() + kVolumeBytes, 0x7FFF0000u); })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.keys = std::string(kToCopy) + "ENTER\n";
    scene.disks['A'] = {c.folder};
    Outcome o = RunHost(scene);
    EXPECT_EQ(o.code, 4);
    EXPECT_EQ(CountWith(Texts(o), "WARNING !"), 1);
  }
}

void ExpectSameScreens(const Outcome& host, const Outcome& dos) {
  ASSERT_EQ(dos.screens.size(), host.screens.size());
  for (size_t i = 0; i < host.screens.size(); ++i) EXPECT_EQ(dos.screens[i], host.screens[i]) << "capture " << i + 1;
}

// The same set in DOSBox: from one folder with no prompt, and from the
// image set of vexapack image with real disk changes (DOSBox's IMGMOUNT
// run by the key helper at each disk line); the exit code, the captures and
// the installed tree are the host engine's.
TEST(VolumeSetInDosbox, InstallsFromOneFolderAndFromTheImagesAsOnTheHostEngine) {
  if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
  const Set& set = TheSet();
  std::map<std::string, std::string> product = testing_support::Tree(set.product);
  Scene folder;
  folder.keys = std::string(kToCopy) + "ESC\n";
  folder.disks['A'] = {set.folder};
  std::string images = testing_support::ScratchDir();
  testing_support::ProcessResult imaged = testing_support::Vexapack({"image", "-o", images + "/DISK.IMG", "--label", "VEXA", set.folder + "/INSTALL.EXE"});
  ASSERT_EQ(imaged.code, 0) << imaged.err;
  Scene onDisks;
  onDisks.keys = std::string(kToCopy) + "disk A: 2\nENTER\ndisk A: 3\nENTER\nESC\n";
  onDisks.disks['A'] = set.disks;
  Scene onImages = onDisks;
  onImages.disks['A'] = {images + "/DISK1.IMG", images + "/DISK2.IMG", images + "/DISK3.IMG"};
  struct Case {
    const char* what;
    Scene host, dos;
    int prompts;
  } cases[] = {{"one folder", folder, folder, 0}, {"the images", onDisks, onImages, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome host = RunHost(c.host), dos = RunDosbox(c.dos);
    EXPECT_EQ(dos.code, 0);
    EXPECT_EQ(host.code, 0);
    EXPECT_EQ(Installed(dos), product);
    EXPECT_EQ(Installed(host), product);
    EXPECT_EQ(CountWith(Texts(dos), "Insert disk"), c.prompts);
    ExpectSameScreens(host, dos);
  }
}

// A disk pulled and put back, a poll line whose check went by while a
// prompt waited, a key script that ends at a disk prompt: DOSBox does and
// shows what the host engine does.
TEST(VolumeSetInDosbox, KeyScriptsAtTheDiskPromptsRunAsOnTheHostEngine) {
  if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
  const Set& set = TheSet();
  struct Case {
    const char* what;
    Scene (*scene)(const Set&);
    void (*expect)(const Set&, const Outcome& host, const Outcome& dos);
  } cases[] = {
      {"a pulled disk put back is read on", PulledDisksScene,
       [](const Set& s, const Outcome&, const Outcome& dos) { ExpectPulledDisksInstallWhole(s, dos); }},
      {"a poll line whose check went by is typed at the next check", LatePollScene,
       [](const Set& s, const Outcome&, const Outcome& dos) {
         EXPECT_EQ(dos.code, 0);
         EXPECT_TRUE(Installed(dos) == testing_support::Tree(s.product));
       }},
      {"a key script that ends at a disk prompt leaves no cut file", KeysEndAtTheDiskPrompt,
       [](const Set& s, const Outcome& host, const Outcome& dos) {
         EXPECT_EQ(dos.code, 65);
         ExpectEveryInstalledFileWhole(s, dos);
         EXPECT_EQ(Installed(dos), Installed(host));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene = c.scene(set);
    Outcome host = RunHost(scene), dos = RunDosbox(scene);
    c.expect(set, host, dos);
    ExpectSameScreens(host, dos);
  }
}

// The faults at a disk prompt in DOSBox (an empty drive is an unmounted
// one there), and a flipped byte in volume 2: what the host engine shows.
TEST(VolumeSetInDosbox, ThePromptsAndTheDamageWarningAreTheHostEnginesOnes) {
  if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
  const Set& set = TheSet();
  std::map<std::string, std::string> product = testing_support::Tree(set.product);
  for (const PromptCase& c : PromptCases(set)) {
    SCOPED_TRACE(c.what);
    Scene scene = PromptScene(c);
    Outcome host = RunHost(scene), dos = RunDosbox(scene);
    EXPECT_EQ(dos.code, 0);
    EXPECT_EQ(Installed(dos), product);
    EXPECT_EQ(CountWith(Texts(dos), c.shown), c.times);
    ExpectSameScreens(host, dos);
  }
  std::string damaged = WithAFlippedByteInVolumeTwo(set);
  Scene scene;
  scene.keys = std::string(kToCopy) + "ENTER\n";
  scene.disks['A'] = {damaged};
  Outcome host = RunHost(scene), dos = RunDosbox(scene);
  EXPECT_EQ(dos.code, 4);
  EXPECT_EQ(CountWith(Texts(dos), "WARNING !"), 1);
  EXPECT_EQ(Installed(dos), Installed(host));
  ExpectSameScreens(host, dos);
}

}  // namespace
