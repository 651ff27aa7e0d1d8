// vexapack image, run as a user runs it, and the image read back with
// mtools and checked with dosfstools' fsck.fat: every format, names,
// dates, the label, same bytes from the same inputs on any time zone, and
// every refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "tests/test_machine.h"
#include "tools/common/child_process.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;
using testing_support::WriteDated;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Each test starts from a scratch folder holding an installer with a known date and an empty out
// folder. By default images go into out, so listing that folder shows exactly what a run wrote or
// left behind.
struct ImageTest : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string installer = dir + "/INSTALL.EXE";
  std::string image = dir + "/out/DISK.IMG";
  Bytes installerBytes;

  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running as well. The images are read back
    // with mtools so that the tool's own FAT12 code is not the judge of its own output.
    if (!child_process::OnPath("mcopy") || !child_process::OnPath("mdir") || !child_process::OnPath("mtype"))
      GTEST_SKIP() << "mtools is not installed (apt-get install mtools)";
    pack::Payload p;
    p.files = {testing_support::DatedFile("README.TXT", testing_support::Text(5000, 1))};
    installerBytes = testing_support::Installer(p);
    // The second is even (14) because FAT keeps times in 2-second steps: this date survives the
    // trip through an image unchanged and can be compared exactly.
    WriteDated(installer, installerBytes, 1994, 8, 23, 10, 51, 14);
    std::filesystem::create_directories(dir + "/out");
  }

  // Writes files into dir/product and builds a stored set of them with the
  // build options given into dir/set; returns the set's INSTALL.EXE, its
  // build checked to have succeeded.
  std::string BuildSet(const std::vector<std::pair<std::string, Bytes>>& files, std::vector<std::string> options) {
    std::string product = dir + "/product", set = dir + "/set";
    std::filesystem::create_directories(product);
    std::filesystem::create_directories(set);
    for (const auto& f : files) testing_support::WriteFile(product + "/" + f.first, f.second);
    // The command line becomes: build, the caller's options, --store, -o, the output path, the
    // product folder. Both paths come last, so callers pass options only.
    options.insert(options.begin(), "build");
    for (const char* more : {"--store", "-o"}) options.push_back(more);
    options.push_back(set + "/INSTALL.EXE");
    options.push_back(product);
    Result built = Vexapack(options);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a string. Callers therefore look at HasFailure() before
    // they use the set.
    EXPECT_EQ(built.code, 0) << built.err;
    return set + "/INSTALL.EXE";
  }

  // mdir's bare listing of the image's root: "::/NAME" lines in
  // directory order.
  std::string Listing() { return child_process::Run({"mdir", "-b", "-i", image, "::"}).out; }
  // fsck.fat's verdict, changing nothing: empty when it finds no fault.
  std::string FsckFaults(const std::string& disk) {
    // Without dosfstools the answer is empty, the same as for a disk with no fault, so the tests
    // still run on such a host and rest on the mtools checks alone.
    if (!child_process::OnPath("fsck.fat") && !std::filesystem::exists("/usr/sbin/fsck.fat")) return "";
    child_process::Result r = child_process::Run({"/usr/sbin/fsck.fat", "-n", disk});
    return r.started && r.code == 0 ? "" : "fsck.fat -n exit " + std::to_string(r.code) + ": " + r.out + r.err;
  }
  // A file of the image, copied out with its date.
  std::string CopiedOut(const std::string& name, time_t* mtime) {
    std::string out = dir + "/copied-" + name;
    // -m keeps the file's date from the image, which the caller compares. -n stops mcopy from
    // asking before it overwrites, which is needed where a test copies the same name out once per
    // format.
    child_process::Run({"mcopy", "-n", "-m", "-i", image, "::" + name, out});
    *mtime = testing_support::MTime(out);
    return Text(testing_support::ReadFile(out));
  }
};

TEST_F(ImageTest, EveryFormatHoldsTheFilesWithTheirNamesAndDates) {
  std::string readme = dir + "/read_me.txt", licence = dir + "/LICENCE";
  // An odd second on purpose: 7 seconds are stored as 3 steps of 2, so the copy comes back dated
  // 4:05:06, one second earlier than the host file.
  WriteDated(readme, testing_support::Text(3000, 2), 2001, 2, 3, 4, 5, 7);
  // An empty file with no extension checks a directory entry that has no data behind it. Its
  // second, 58, is even, so its date must come back unchanged.
  WriteDated(licence, Bytes(), 1999, 12, 31, 23, 59, 58);
  // Every format is written to the same path, so from the second pass on each run also replaces an
  // older image of another size.
  for (int kb : {360, 720, 1200, 1440, 2880}) {
    SCOPED_TRACE(kb);
    Result r = Vexapack({"image", "-o", image, "--format", std::to_string(kb), installer, readme, licence});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct stat st;
    ASSERT_EQ(stat(image.c_str(), &st), 0);
    // The image is the whole disk, unused space included: 360 KB gives 368,640 bytes however
    // little the files take.
    EXPECT_EQ(st.st_size, kb * 1024);
    EXPECT_EQ(Listing(), "::/INSTALL.EXE\n::/READ_ME.TXT\n::/LICENCE\n");
    time_t t;
    EXPECT_EQ(CopiedOut("INSTALL.EXE", &t), Text(installerBytes));
    EXPECT_EQ(t, testing_support::MTime(installer));
    EXPECT_EQ(CopiedOut("READ_ME.TXT", &t), Text(testing_support::ReadFile(readme)));
    EXPECT_EQ(t, testing_support::MTime(readme) - 1) << "DOS times go in 2-second steps";
    EXPECT_EQ(CopiedOut("LICENCE", &t), "");
    EXPECT_EQ(t, testing_support::MTime(licence));
    EXPECT_EQ(child_process::Run({"mtype", "-i", image, "::READ_ME.TXT"}).out,
              Text(testing_support::ReadFile(readme)));
    EXPECT_EQ(FsckFaults(image), "");
  }
}

TEST_F(ImageTest, DefaultIs1440WithTheLabelAndTheSameBytesEachTime) {
  ASSERT_EQ(Vexapack({"image", "-o", image, "--label", "Vexa Demo", installer}).code, 0);
  Bytes first = testing_support::ReadFile(image);
  EXPECT_EQ(first.size(), 1474560u);
  std::string mdir = child_process::Run({"mdir", "-i", image, "::"}).out;
  EXPECT_NE(mdir.find("Volume in drive : is VEXA DEMO"), std::string::npos) << mdir;
  // Lets the clock move on to another second, so that a time of the run stored anywhere in the
  // image would show up as a difference.
  sleep(1);
  ASSERT_EQ(Vexapack({"image", "-o", image, "--label", "Vexa Demo", installer}).code, 0);
  EXPECT_TRUE(testing_support::ReadFile(image) == first) << "a second run gave other bytes";
  // Listing the folder also proves that no working file stays beside the finished image.
  EXPECT_EQ(testing_support::Names(dir + "/out"), std::vector<std::string>{"DISK.IMG"});
}

TEST_F(ImageTest, RefusalsNameTheFileAndWriteNothing) {
  std::string sub = dir + "/sub";
  std::filesystem::create_directories(sub);
  testing_support::WriteFile(dir + "/README.TXT", Bytes(10, 'a'));
  // Differs from README.TXT above only in case and folder. Both are upper-cased to one DOS name in
  // the root directory, so the second one given is refused.
  testing_support::WriteFile(sub + "/readme.txt", Bytes(10, 'b'));
  testing_support::WriteFile(dir + "/LONGNAME1.TXT", Bytes(10, 'c'));
  testing_support::WriteFile(dir + "/PLAIN.EXE", testing_support::StubExe());
  // 360 KB: 354 clusters of 1,024 bytes. The installer takes whole clusters.
  uint64_t installerClusters = (installerBytes.size() + 1023) / 1024;
  // One byte more than the free clusters hold. That byte needs a cluster of its own, so the files
  // take 355 clusters of 354 and the message says 1,024 bytes over, not 1.
  testing_support::WriteFile(dir + "/BIG.DAT", Bytes((354 - installerClusters) * 1024 + 1, 'x'));
  std::vector<std::string> many;
  // 112 files fill the root directory of a 720 KB floppy by themselves; the installer given with
  // them makes 113. At one byte each they run out of entries, not of space.
  for (int i = 0; i < 112; ++i) {
    many.push_back(dir + "/many/F" + std::to_string(i) + ".TXT");
    std::filesystem::create_directories(dir + "/many");
    testing_support::WriteFile(many.back(), Bytes(1, 'm'));
  }
  struct Case {
    std::vector<std::string> args;
    std::string fault;
  };
  std::vector<Case> cases = {
      {{installer, dir + "/LONGNAME1.TXT"}, dir + "/LONGNAME1.TXT: "},
      {{installer, dir + "/README.TXT", sub + "/readme.txt"},
       sub + "/readme.txt: has the same DOS name README.TXT as "},
      {{installer, sub}, sub + ": is a folder"},
      {{installer, dir + "/MISSING.TXT"}, dir + "/MISSING.TXT: cannot be read"},
      {{dir + "/PLAIN.EXE"}, dir + "/PLAIN.EXE: is not an installer"},
      {{dir + "/README.TXT"}, dir + "/README.TXT: is not an installer"},
      {{"--label", "A.B", installer}, "--label A.B: "},
      {{"--label", "TWELVE CHARS", installer}, "--label TWELVE CHARS: "},
      {{"--label", "CAF\xC3\x89", installer}, "--label CAF\xC3\x89: the character '\xC3\x89' is not in a volume label"},
      {{"--label", "AB'C", installer}, "--label AB'C: the character ''' is not in a volume label"},
      {{"--label", "", installer}, "--label : a volume label is 1 to 11 characters"},
      {{"--label", "  ", installer}, "--label   : a volume label is 1 to 11 characters"},
      {{"--label", " AB", installer}, "--label  AB: a volume label does not begin with a blank"},
      {{"--label", "con", installer}, "--label con: CON is the name of a DOS device"},
      {{"--label", "NUL  ", installer}, "--label NUL  : NUL is the name of a DOS device"},
      {{"--format", "360", installer, dir + "/BIG.DAT"}, image + ": the files do not fit a 360 KB floppy by 1,024 bytes"},
      {{"--format", "1440", installer, dir + "/BIG.DAT", dir + "/BIG.DAT"}, dir + "/BIG.DAT: has the same DOS name"},
  };
  // Unlike most of the other cases, this text ends in a newline, so the prefix comparison below
  // pins the message to its end.
  Case tooMany = {{"--format", "720", installer},
                  image + ": 113 files do not fit the root directory of a 720 KB floppy (112 entries)\n"};
  tooMany.args.insert(tooMany.args.end(), many.begin(), many.end());
  cases.push_back(tooMany);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"image", "-o", image};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Vexapack(args);
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(r.code, 1);
    // Only the start of the message is compared, so a case can leave out the wording after its
    // colon. The newline count below still holds each refusal to one line.
    EXPECT_EQ(r.err.substr(0, c.fault.size()), c.fault) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // No case here succeeds, so the folder must still be empty after each one, and a file left by
    // one case would fail the next ones too.
    EXPECT_TRUE(testing_support::Names(dir + "/out").empty());
  }
  // A format that does not exist is an error in the command line and exits with 64; the refusals
  // above, which concern files and labels, exit with 1.
  EXPECT_EQ(Vexapack({"image", "-o", image, "--format", "1000", installer}).code, 64);
}

// The image is the tool's own work: no program on the PATH, the same bytes
// in every time zone under SOURCE_DATE_EPOCH, every file dated by --date.
TEST_F(ImageTest, TheSameBytesWithoutAnyProgramAndInEveryTimeZoneUnderSourceDateEpoch) {
  std::filesystem::create_directories(dir + "/empty");
  // An hour before the installer's own time, so the epoch has to pull the stored date back; a
  // later epoch would leave the date alone and prove less.
  std::string epoch = "SOURCE_DATE_EPOCH=" + std::to_string(testing_support::MTime(installer) - 3600);
  Bytes first;
  for (const char* tz : {"TZ=UTC", "TZ=America/New_York", "TZ=Asia/Tokyo"}) {
    SCOPED_TRACE(tz);
    // PATH names an empty folder, so an image that needed mtools or any other program found
    // through PATH could not be made.
    Result r = Vexapack({"image", "-o", image, "--label", "DEMO", installer}, {"PATH=" + dir + "/empty", tz, epoch});
    ASSERT_EQ(r.code, 0) << r.err;
    if (first.empty()) first = testing_support::ReadFile(image);
    EXPECT_TRUE(testing_support::ReadFile(image) == first) << "another zone gave other bytes";
  }
  // In UTC, no later than the epoch (an hour before the file's time); mdir
  // shows the stamp as stored.
  time_t dated = testing_support::MTime(installer) - 3600;
  char shown[32];
  // %k pads the hour with a blank as mdir does, and gmtime matches the UTC stamp that the epoch
  // asks for. The test's own time zone therefore does not matter.
  std::strftime(shown, sizeof shown, "%Y-%m-%d  %k:%M", std::gmtime(&dated));
  std::string mdir = child_process::Run({"mdir", "-i", image, "::"}).out;
  EXPECT_NE(mdir.find(std::string(" ") + shown), std::string::npos) << mdir << shown;
  EXPECT_EQ(FsckFaults(image), "");
  ASSERT_EQ(Vexapack({"image", "-o", image, "--date", "2001-02-03T04:05:06", installer}).code, 0);
  mdir = child_process::Run({"mdir", "-i", image, "::"}).out;
  EXPECT_NE(mdir.find("2001-02-03   4:05"), std::string::npos) << mdir;
  EXPECT_EQ(Vexapack({"image", "-o", image, "--date", "yesterday", installer}).code, 64);
}

TEST_F(ImageTest, RefusedImageLeavesAnOlderOneAsItWas) {
  ASSERT_EQ(Vexapack({"image", "-o", image, installer}).code, 0);
  Bytes before = testing_support::ReadFile(image);
  // The missing file comes after a good installer, so the run has valid input in hand before it
  // must give up.
  EXPECT_EQ(Vexapack({"image", "-o", image, installer, dir + "/MISSING.TXT"}).code, 1);
  EXPECT_TRUE(testing_support::ReadFile(image) == before);
  EXPECT_EQ(testing_support::Names(dir + "/out"), std::vector<std::string>{"DISK.IMG"});
}

TEST_F(ImageTest, AnOutputThatIsOneOfTheInputsIsRefusedAndTheInputKept) {
  std::string readme = dir + "/README.TXT";
  testing_support::WriteFile(readme, Bytes(10, 'a'));
  // The output is the installer alone, the installer among other files, and a file that is not the
  // installer: the check has to cover every input, not just the first.
  struct Case {
    std::string output;
    std::vector<std::string> inputs;
  } cases[] = {
      {installer, {installer}},
      {installer, {installer, readme}},
      {readme, {installer, readme}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Bytes before = testing_support::ReadFile(c.output);
    std::vector<std::string> args = {"image", "-o", c.output};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    Result r = Vexapack(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.output + ": would be written over a file it holds (" + c.output + ")\n");
    EXPECT_TRUE(testing_support::ReadFile(c.output) == before);
  }
}

}  // namespace

namespace {

// Volume 1 of a set for 2.88 MB floppies: one image per disk, numbered from
// the -o name, each labelled with its number, every volume on the disk its
// header names and the extra files on disk 1; a set that no longer fits is
// refused with the bytes over and writes no image, a missing volume is
// named.
TEST_F(ImageTest, ASetGivesOneImagePerDiskWithItsVolumes) {
  std::string set = dir + "/set";
  // 3,200,000 stored bytes are more than the 2,949,120 of a whole 2.88 MB floppy, so the set must
  // spread over two disks.
  BuildSet({{"NOISE.BIN", testing_support::Pattern(3200000, 7)}, {"README.TXT", testing_support::Text(20000, 3)}},
           {"--disk", "2880", "--reserve", "1024"});
  // A set that was not built would only bring misleading failures further down.
  if (HasFailure()) return;
  testing_support::WriteFile(dir + "/NOTES.TXT", Bytes(100, 'n'));
  // The label has 9 characters; with a blank and the disk number it becomes VEXA DEMO 1, exactly
  // the 11 a volume label can hold.
  Result r = Vexapack({"image", "-o", image, "--format", "2880", "--label", "Vexa Demo", set + "/INSTALL.EXE",
                       dir + "/NOTES.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The number goes before the extension, and no image is written under the plain -o name.
  EXPECT_EQ(testing_support::Names(dir + "/out"), (std::vector<std::string>{"DISK1.IMG", "DISK2.IMG"}));
  std::vector<std::string> set2 = testing_support::Names(set);
  ASSERT_EQ(set2.size(), 3u) << "INSTALL.EXE, INSTALL.002, INSTALL.003";
  std::string listing[2], labels[2];
  for (int d = 0; d < 2; ++d) {
    std::string disk = dir + "/out/DISK" + std::to_string(d + 1) + ".IMG";
    listing[d] = child_process::Run({"mdir", "-b", "-i", disk, "::"}).out;
    labels[d] = child_process::Run({"mlabel", "-s", "-i", disk, "::"}).out;
  }
  // The split fills disk 1 beside the installer with volume 2.
  EXPECT_EQ(listing[0], "::/INSTALL.EXE\n::/INSTALL.002\n::/NOTES.TXT\n");
  EXPECT_EQ(listing[1], "::/INSTALL.003\n");
  EXPECT_NE(labels[0].find("VEXA DEMO 1"), std::string::npos) << labels[0];
  EXPECT_NE(labels[1].find("VEXA DEMO 2"), std::string::npos) << labels[1];

  // Disk 1 has no room left for a large file: refused by the bytes over,
  // and the older images stay as they were.
  Bytes before = testing_support::ReadFile(dir + "/out/DISK2.IMG");
  testing_support::WriteFile(dir + "/BIG.DAT", Bytes(20000, 'b'));
  r = Vexapack({"image", "-o", image, "--format", "2880", set + "/INSTALL.EXE", dir + "/BIG.DAT"});
  EXPECT_EQ(r.code, 1);
  // rfind with position 0 tests for a prefix. The count of bytes over is left open, as it depends
  // on how full the split left disk 1.
  EXPECT_EQ(r.err.rfind(dir + "/out/DISK1.IMG: the files do not fit a 2880 KB floppy by ", 0), 0u) << r.err;
  EXPECT_EQ(testing_support::Names(dir + "/out"), (std::vector<std::string>{"DISK1.IMG", "DISK2.IMG"}));
  EXPECT_TRUE(testing_support::ReadFile(dir + "/out/DISK2.IMG") == before);

  std::filesystem::remove(set + "/INSTALL.003");
  r = Vexapack({"image", "-o", dir + "/out/NEW.IMG", set + "/INSTALL.EXE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("INSTALL.003"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Disk 1 has all its volumes, yet its image must not appear: a set is written completely or not
  // at all.
  EXPECT_FALSE(testing_support::Exists(dir + "/out/NEW1.IMG"));
}

}  // namespace

namespace {

// A set cut for 720 KB floppies goes on 720 KB images unless --format
// names another size; one plain installer goes on 1.44 MB.
TEST_F(ImageTest, ASetTakesTheFormatItWasCutFor) {
  std::string set = dir + "/set";
  // 900,000 bytes are more than the 737,280 of a 720 KB floppy, so the set takes two disks. On
  // 1440 KB images it still makes two, because volumes stay on the disks they were cut for.
  BuildSet({{"NOISE.BIN", testing_support::Pattern(900000, 3)}}, {"--disk", "720"});
  if (HasFailure()) return;
  struct Case {
    std::vector<std::string> format;
    size_t bytes;
  } cases[] = {{{}, 737280}, {{"--format", "1440"}, 1474560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Starts each case from an empty folder, so that images of the case before cannot pass for
    // this one's.
    std::filesystem::remove_all(dir + "/out");
    std::filesystem::create_directories(dir + "/out");
    std::vector<std::string> args = {"image", "-o", image, set + "/INSTALL.EXE"};
    args.insert(args.end(), c.format.begin(), c.format.end());
    Result r = Vexapack(args);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(testing_support::Names(dir + "/out"), (std::vector<std::string>{"DISK1.IMG", "DISK2.IMG"}));
    for (const char* disk : {"/out/DISK1.IMG", "/out/DISK2.IMG"}) {
      EXPECT_EQ(testing_support::ReadFile(dir + disk).size(), c.bytes) << disk;
      EXPECT_EQ(FsckFaults(dir + disk), "") << disk;
    }
  }
  // A plain installer is no set, so its image takes the -o name without a number.
  ASSERT_EQ(Vexapack({"image", "-o", image, installer}).code, 0);
  EXPECT_EQ(testing_support::ReadFile(image).size(), 1474560u);
}

}  // namespace
