// vexapack build, run as a user runs it: what goes into the installer, and
// every refusal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "pack/lzw_encoder.h"
#include "pack/mz_header.h"
#include "format/little_endian.h"
#include "tests/test_machine.h"
#include "tools/vexapack/build_installer.h"
#include "tools/vexapack/default_dir.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;
using testing_support::WriteDated;

// Runs vexapack as a separate process on small inputs made on the spot, then judges its exit code,
// its messages and the bytes of the installers it wrote. Most build tests use the BuildTest
// fixture, whose dir holds inputs, whose out takes installers and whose stub names the MZ program
// to build on. Stored installers are decoded by StoredRecords into StoredRecord values; compressed
// ones are judged through vexapack's own list, verify and extract. The refusal tests are driven by
// tables: kRefusals makes its inputs afresh for each row, and expects exit code 1, while faults in
// the command line give 64.
struct StoredRecord {
  std::string name;
  int32_t size;
  uint8_t kind;
  uint16_t time, date;
  Bytes data;
};

// The records of an installer made with --store, read straight from its
// bytes.
std::vector<StoredRecord> StoredRecords(const Bytes& exe, int32_t* requiredKb, std::string* defaultDir) {
  // The decoder is written out here and doesn't call the packer's own reader, so a mistake shared
  // by the packer's writer and reader would still show. Only the MZ header is read with
  // pack::ReadMzHeader, to learn where the payload starts.
  MzLayout info;
  std::string error;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so don't
  // compile in a function that returns a vector.
  EXPECT_TRUE(pack::ReadMzHeader(exe, &info, &error)) << error;
  size_t at = info.payloadOffset;
  EXPECT_EQ(Le16(&exe[at]), 0x1959);
  EXPECT_EQ(Le16(&exe[at + 2]), 0x6431);
  *requiredKb = static_cast<int32_t>(Le32(&exe[at + 4]));
  *defaultDir = reinterpret_cast<const char*>(&exe[at + 8]);
  // The payload's header takes 88 bytes: two 16-bit marks, the required KB at 4, the default
  // directory from 8, and 8 bytes at 80 that the checksum test below looks at.
  at += 88;
  std::vector<StoredRecord> records;
  // A size of zero marks the end of the records. That is why no real record can have size zero,
  // and fits with the refusal of empty files in kRefusals.
  while (Le32(&exe[at]) != 0) {
    StoredRecord r;
    // A record's head is 22 bytes: size at 0, a zero-terminated name at 4, kind at 17, time at 18
    // and date at 20.
    r.size = static_cast<int32_t>(Le32(&exe[at]));
    r.name = reinterpret_cast<const char*>(&exe[at + 4]);
    r.kind = exe[at + 17];
    r.time = Le16(&exe[at + 18]);
    r.date = Le16(&exe[at + 20]);
    r.data.assign(exe.begin() + at + 22, exe.begin() + at + 22 + r.size);
    // The step takes the size field for the number of data bytes that follow, which holds only for
    // stored files. On a compressed record the walk would land in the wrong place, so callers must
    // build with --store.
    at += 22 + r.size;
    records.push_back(r);
  }
  return records;
}

// Adds named input folders to the dir, out and stub that come from BuildFolders. Folder may be
// called again for a folder that exists, since create_directories accepts that.
struct BuildTest : testing_support::BuildFolders {
  std::string Folder(const std::string& name) {
    std::filesystem::create_directories(dir + "/" + name);
    return dir + "/" + name;
  }
};

TEST_F(BuildTest, FolderEntriesByNameThenFilesInOrderWithDosDatesAndClusterKb) {
  // The three names are chosen to tell two orders apart: by raw bytes Setup would come before
  // readme.txt, but by upper-cased name README.TXT comes before SETUP, and that is the order
  // expected below.
  std::string product = Folder("product");
  WriteDated(product + "/readme.txt", testing_support::Text(4097, 1), 1994, 8, 23, 10, 51, 15);
  WriteDated(product + "/A.DAT", testing_support::Pattern(1, 2), 2001, 12, 31, 23, 59, 58);
  WriteDated(product + "/Setup", testing_support::Pattern(4096, 3), 1980, 1, 1, 0, 0, 0);
  // Files named on the command line keep the order they were given in, so zz.bin must stay ahead
  // of b.bin and after the whole folder.
  WriteDated(dir + "/zz.bin", testing_support::Pattern(100, 4), 1975, 6, 1, 12, 0, 0);
  WriteDated(dir + "/b.bin", testing_support::Pattern(200, 5), 2030, 2, 3, 4, 5, 6);
  Result r = Vexapack({"build", "-o", out + "/INSTALL.EXE", "--stub", stub, "--store", product,
                       dir + "/zz.bin", dir + "/b.bin"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  int32_t kb;
  std::string defaultDir;
  auto records = StoredRecords(testing_support::ReadFile(out + "/INSTALL.EXE"), &kb, &defaultDir);
  ASSERT_EQ(records.size(), 5u);
  const char* names[] = {"A.DAT", "README.TXT", "SETUP", "ZZ.BIN", "B.BIN"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].name, names[i]);
  EXPECT_EQ(records[1].data, testing_support::Text(4097, 1));
  EXPECT_EQ(records[1].kind, 0);
  // 10:51:15 rounds down to 10:51:14; a time before 1980 becomes 1 January
  // 1980.
  EXPECT_EQ(records[1].time, 0x5667);
  // A DOS date is years since 1980 << 9, month << 5 and day: 14 * 512 + 8 * 32 + 23 = 7447, or
  // 0x1D17.
  EXPECT_EQ(records[1].date, 0x1D17);
  EXPECT_EQ(records[0].time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(records[0].date, (21 << 9) | (12 << 5) | 31);
  // The 1975 file loses its time of day as well: 12:00 becomes 0:00, not noon on the first day DOS
  // can express.
  EXPECT_EQ(records[3].time, 0);
  EXPECT_EQ(records[3].date, (1 << 5) | 1);
  EXPECT_EQ(records[4].date, (50 << 9) | (2 << 5) | 3);
  // 1 + 4097 + 4096 + 100 + 200 bytes: 4 + 8 + 4 + 4 + 4 KB in 4 KB clusters.
  EXPECT_EQ(kb, 24);
  EXPECT_EQ(defaultDir, "C:\\VEXA");
  // The stub's load image stays the installer's load image.
  Bytes exe = testing_support::ReadFile(out + "/INSTALL.EXE");
  Bytes stubBytes = testing_support::StubExe();
  // The payload goes between the MZ header and the load image, so the image is the last thing in
  // both files, and its 32 bytes can be compared from the end.
  EXPECT_TRUE(std::equal(stubBytes.end() - 32, stubBytes.end(), exe.end() - 32));
}

TEST_F(BuildTest, OptionsSetTheHeaderAndThePacking) {
  std::string product = Folder("product");
  testing_support::WriteFile(product + "/TEXT.TXT", testing_support::Text(40000, 1));
  testing_support::WriteFile(product + "/RANDOM.DAT", testing_support::Pattern(20000, 2));
  Result r = Vexapack({"build", "-o", out + "/I.EXE", "--stub", stub, "--default-dir", "d:\\games\\vexa",
                       "--required-kb", "640", "--store", product});
  ASSERT_EQ(r.code, 0) << r.err;
  int32_t kb;
  std::string defaultDir;
  StoredRecords(testing_support::ReadFile(out + "/I.EXE"), &kb, &defaultDir);
  // The option replaces the computed figure: by the cluster rule these two files would need 40 +
  // 20 = 60 KB.
  EXPECT_EQ(kb, 640);
  // Upper-cased, as the installer's editor upper-cases what is typed.
  EXPECT_EQ(defaultDir, "D:\\GAMES\\VEXA");

  // By default each file takes the smaller form; --compress compresses all.
  ASSERT_EQ(Vexapack({"build", "-o", out + "/S.EXE", "--stub", stub, product}).code, 0);
  // From here list is used, since StoredRecords can't step over compressed records. The columns in
  // the expected text are part of the check, so a change to list's layout breaks it.
  Result list = Vexapack({"list", out + "/S.EXE"});
  EXPECT_NE(list.out.find("RANDOM.DAT      20000  stored"), std::string::npos) << list.out << list.err;
  EXPECT_NE(list.out.find("TEXT.TXT        40000  compressed"), std::string::npos) << list.out;
  ASSERT_EQ(Vexapack({"build", "-o", out + "/C.EXE", "--stub", stub, "--compress", product}).code, 0);
  list = Vexapack({"list", out + "/C.EXE"});
  EXPECT_NE(list.out.find("RANDOM.DAT      20000  compressed"), std::string::npos) << list.out << list.err;
  EXPECT_EQ(Vexapack({"verify", out + "/C.EXE"}).code, 0);
}

// --fast packs with the longest match at every place; the default looks
// ahead and comes out smaller on text; both read back.
TEST_F(BuildTest, FastPacksGreedilyAndTheDefaultTighter) {
  std::string product = Folder("product");
  Bytes text = testing_support::Text(40000, 1);
  testing_support::WriteFile(product + "/TEXT.TXT", text);
  // Pairs each command-line option with the effort it should select, so that the size in the
  // installer can be compared with a direct call of the encoder.
  struct Case {
    std::vector<std::string> option;
    pack::LzwEffort effort;
  } cases[] = {{{}, pack::LzwEffort::kTight}, {{"--fast"}, pack::LzwEffort::kFast}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"build", "-o", out + "/I.EXE", "--stub", stub};
    args.insert(args.end(), c.option.begin(), c.option.end());
    args.push_back(product);
    Result r = Vexapack(args);
    ASSERT_EQ(r.code, 0) << r.err;
    char row[64];
    // The expected size is computed by LzwEncodeFile in this process. The row therefore fails if
    // the program used the other effort, even though both results would unpack to the same text.
    std::snprintf(row, sizeof row, "TEXT.TXT        40000  compressed %8zu",
                  pack::LzwEncodeFile(text, c.effort).size());
    Result list = Vexapack({"list", out + "/I.EXE"});
    EXPECT_NE(list.out.find(row), std::string::npos) << row << "\n" << list.out;
    EXPECT_EQ(Vexapack({"verify", out + "/I.EXE"}).code, 0);
  }
  // Strictly smaller: if both efforts gave the same size, the two rows above would be alike and
  // couldn't tell which effort had been used.
  EXPECT_LT(pack::LzwEncodeFile(text).size(), pack::LzwEncodeFile(text, pack::LzwEffort::kFast).size());
}

TEST_F(BuildTest, IdenticalInputsGiveAByteIdenticalInstaller) {
  std::string product = Folder("product");
  // The times are fixed because each record carries its file's date. Left at the moment of
  // writing, they would make the installer differ from one test run to the next.
  WriteDated(product + "/TEXT.TXT", testing_support::Text(50000, 1), 1994, 8, 23, 10, 51, 14);
  WriteDated(product + "/DATA.BIN", testing_support::Pattern(30000, 2), 1994, 8, 23, 10, 51, 14);
  WriteDated(product + "/LONG.TXT", testing_support::Text(300000, 3), 1994, 8, 23, 10, 51, 14);
  // Built without --jobs, as the reference for every thread count below. The output names differ
  // too, so equal bytes also show that the installer's own name doesn't get into it.
  ASSERT_EQ(Vexapack({"build", "-o", out + "/ONE.EXE", "--stub", stub, product}).code, 0);
  // The LZW blocks on any number of threads: the same bytes.
  for (const char* jobs : {"1", "2", "7"}) {
    ASSERT_EQ(Vexapack({"build", "-o", out + "/TWO.EXE", "--jobs", jobs, "--stub", stub, product}).code, 0);
    EXPECT_EQ(testing_support::ReadFile(out + "/ONE.EXE"), testing_support::ReadFile(out + "/TWO.EXE")) << jobs;
  }
}

// Sets a file's modification time to t seconds after the epoch.
void Touch(const std::string& path, time_t t) {
  // utimensat takes the access time first and the modification time second; both are set to whole
  // seconds.
  struct timespec times[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST_F(BuildTest, SourceDateEpochGivesTheSameBytesAfterTouchAndInAnotherZone) {
  // NEW.TXT is written now, so it is later than this moment and gets it as its date. OLD.TXT is
  // earlier and keeps its own, which shows that the epoch is an upper bound and not a fixed date.
  const time_t kEpoch = 777639074;  // 1994-08-23 10:51:14 UTC
  std::string product = Folder("product");
  testing_support::WriteFile(product + "/NEW.TXT", testing_support::Text(5000, 1));
  testing_support::WriteFile(product + "/OLD.TXT", testing_support::Text(3000, 2));
  Touch(product + "/OLD.TXT", 631195200);  // 1990-01-01 12:00:00 UTC, before the epoch
  // The empty string at index 3, after -o, is a slot: the build lambda puts the output path there
  // before each run. Adding an argument ahead of it means changing that index.
  std::vector<std::string> args = {"build", "--store", "-o", "", "--stub", stub, product};
  auto build = [&](const std::string& name, const std::vector<std::string>& env) {
    args[3] = out + "/" + name;
    Result r = Vexapack(args, env);
    EXPECT_EQ(r.code, 0) << r.err;
    return testing_support::ReadFile(out + "/" + name);
  };
  std::string epoch = "SOURCE_DATE_EPOCH=" + std::to_string(kEpoch);
  Bytes one = build("ONE.EXE", {epoch, "TZ=UTC0"});
  // Moves NEW.TXT to another time that is still past the epoch, so the second build has both a new
  // file time and a new zone to ignore.
  Touch(product + "/NEW.TXT", time(nullptr) + 60);
  // In a POSIX TZ value the sign is reversed: JST-9 is nine hours ahead of UTC. If local time were
  // used here, 10:51:14 would be stored as 19:51:14.
  Bytes two = build("TWO.EXE", {epoch, "TZ=JST-9"});
  EXPECT_EQ(one, two);
  int32_t kb;
  std::string defaultDir;
  std::vector<StoredRecord> records = StoredRecords(two, &kb, &defaultDir);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "NEW.TXT");
  EXPECT_EQ(records[0].date, 0x1D17);  // the epoch's date and time, in UTC
  EXPECT_EQ(records[0].time, 0x5667);
  EXPECT_EQ(records[1].date, (10 << 9) | (1 << 5) | 1);  // the older file's own, in UTC
  EXPECT_EQ(records[1].time, 12 << 11);
  // Without it the zone shows in the bytes.
  EXPECT_NE(build("THREE.EXE", {"TZ=UTC0"}), build("FOUR.EXE", {"TZ=JST-9"}));
}

TEST_F(BuildTest, DateGivesEveryFileOneDateInAnyZone) {
  std::string product = Folder("product");
  testing_support::WriteFile(product + "/A.TXT", testing_support::Text(500, 1));
  testing_support::WriteFile(product + "/B.TXT", testing_support::Text(600, 2));
  // B.TXT is older than the given date. Unlike SOURCE_DATE_EPOCH, which leaves older files alone,
  // --date must replace this one too.
  Touch(product + "/B.TXT", 631195200);
  std::vector<Bytes> builds;
  // Each run also gets SOURCE_DATE_EPOCH=0, which --date must override. Both runs write I.EXE, so
  // the bytes are read back before the next run replaces them.
  for (const char* tz : {"TZ=UTC0", "TZ=JST-9"}) {
    Result r = Vexapack({"build", "--store", "--date", "2001-02-03T04:05:07", "-o", out + "/I.EXE", "--stub", stub,
                         product},
                        {tz, "SOURCE_DATE_EPOCH=0"});
    ASSERT_EQ(r.code, 0) << r.err;
    builds.push_back(testing_support::ReadFile(out + "/I.EXE"));
  }
  EXPECT_EQ(builds[0], builds[1]);
  int32_t kb;
  std::string defaultDir;
  for (const StoredRecord& record : StoredRecords(builds[0], &kb, &defaultDir)) {
    EXPECT_EQ(record.date, (21 << 9) | (2 << 5) | 3) << record.name;
    EXPECT_EQ(record.time, (4 << 11) | (5 << 5) | 3) << record.name;  // 7 s in 2-second steps
  }
  // One rejected date: the arguments or environment that carry it, and the text the message must
  // hold. The rows cover a 29 February outside a leap year, a year before 1980, a blank in place
  // of the T, hour 24, a month of one digit and an epoch that isn't a number.
  struct Bad {
    std::vector<std::string> args, env;
    const char* err;
  } bad[] = {
      {{"--date", "2001-02-29T00:00:00"}, {}, "--date: '2001-02-29T00:00:00' is not a date"},
      {{"--date", "1979-12-31T23:59:58"}, {}, "--date: '1979-12-31T23:59:58' is not a date"},
      {{"--date", "2001-02-03 04:05:06"}, {}, "--date: '2001-02-03 04:05:06' is not a date"},
      {{"--date", "2001-02-03T24:00:00"}, {}, "is not a date"},
      {{"--date", "2001-2-03T04:05:06"}, {}, "is not a date"},
      {{}, {"SOURCE_DATE_EPOCH=yesterday"}, "vexapack: SOURCE_DATE_EPOCH: 'yesterday' is not a number"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args = {"build", "-o", out + "/X.EXE", "--stub", stub};
    args.insert(args.end(), b.args.begin(), b.args.end());
    args.push_back(product);
    Result r = Vexapack(args, b.env);
    // A bad SOURCE_DATE_EPOCH counts as a fault in the command line as well, so it gives 64 like a
    // bad --date, and not the 1 of a refused input.
    EXPECT_EQ(r.code, 64) << b.err;
    EXPECT_NE(r.err.find(b.err), std::string::npos) << r.err;
  }
}

TEST_F(BuildTest, TheDefaultStubIsInDosBesideVexapackOrInTheInstalledDataFolder) {
  testing_support::WriteFile(dir + "/A.TXT", testing_support::Text(100, 1));
  // The build tree's place, then the install layout's.
  for (const char* place : {"bin/dos", "share/vexa"}) {
    // Each place gets its own tree. In a shared one, the stub put in bin/dos by the first round
    // would still be found in the second, and share/vexa would go untested.
    std::string top = Folder(std::string("top-") + (place[0] == 'b' ? "build" : "installed"));
    std::filesystem::create_directories(top + "/bin");
    // The search starts from where the program itself lies, so a copy is run from the new tree.
    // The program in the build folder might find a real stub beside it and never give the message
    // expected here.
    std::filesystem::copy_file(testing_support::ToolPath("vexapack"), top + "/bin/vexapack");
    chmod((top + "/bin/vexapack").c_str(), 0755);
    Result r = testing_support::RunProcess({top + "/bin/vexapack", "build", "-o", out + "/I.EXE", dir + "/A.TXT"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "VEXASTUB.EXE: the DOS stub is in neither " + top + "/bin/dos/ nor " + top +
                         "/share/vexa/ (not built or not installed); name an MZ program with --stub\n");
    std::filesystem::create_directories(top + "/" + place);
    // This stub puts the payload at offset 28 and not at the 66 of the usual test stub. Finding 28
    // in the installer below proves that it was built on this very file.
    testing_support::WriteFile(top + "/" + place + "/VEXASTUB.EXE", testing_support::StubExe(0, 28));
    r = testing_support::RunProcess({top + "/bin/vexapack", "build", "-o", out + "/I.EXE", dir + "/A.TXT"});
    ASSERT_EQ(r.code, 0) << place << r.err;
    MzLayout info;
    std::string error;
    ASSERT_TRUE(pack::ReadMzHeader(testing_support::ReadFile(out + "/I.EXE"), &info, &error));
    EXPECT_EQ(info.payloadOffset, 28u) << place;
  }
}

// The size of the one stored file that makes the test stub's installer
// (P = 66, a 32-byte load image) exactly 2,047 pages long.
size_t BiggestForDosbox() {
  pack::Payload p;
  p.checksums = true;
  // One byte is the smallest file a payload can carry, as size zero would end the records. That
  // byte is taken off again below to leave the bare overhead.
  p.files.push_back(testing_support::DatedFile("BIG.DAT", Bytes(1)));
  // The overhead is 88 for the payload's header, 22 for the record's head, 22 for the terminator
  // and 4 for the file table, 136 in all. The result is 1,048,064 - 32 - 66 - 136 = 1,047,830
  // bytes.
  size_t overhead = pack::EncodePayload(p).size() - 1;
  return 2047 * 512 - 32 - 66 - overhead;
}

TEST_F(BuildTest, TheLimitsApplyToTheInstallerAsWritten) {
  // Two copies of a text that only fits compressed.
  std::string product = Folder("product");
  // Together the two texts are 1,200,000 bytes, past the 1,048,560 that the MZ header can reach.
  // The build succeeds only if the limit is held against the packed sizes.
  testing_support::WriteFile(product + "/WORDS1.TXT", testing_support::Text(600000, 1));
  testing_support::WriteFile(product + "/WORDS2.TXT", testing_support::Text(600000, 1));
  Result r = Vexapack({"build", "-o", out + "/TEXT.EXE", "--stub", stub, product});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Vexapack({"verify", out + "/TEXT.EXE"}).code, 0);
  // The largest installer DOSBox starts is built.
  testing_support::WriteFile(dir + "/BIG.DAT", testing_support::Pattern(BiggestForDosbox(), 2));
  // --store keeps the file's size in the installer exact; with compression tried, the total could
  // no longer be worked out beforehand.
  r = Vexapack({"build", "-o", out + "/BIG.EXE", "--stub", stub, "--store", dir + "/BIG.DAT"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testing_support::ReadFile(out + "/BIG.EXE").size(), 1048064u);
}

// One row of kRefusals: how to make a build that must be refused, and what its message must say.
// setup runs inside the test, once for each row, with a new directory, so rows can't disturb each
// other.
struct Refusal {
  const char* what;
  // Prepares the inputs in dir; returns the arguments after "build -o OUT".
  std::function<std::vector<std::string>(const std::string& dir, const std::string& stub)> setup;
  std::string file;   // the file the message names, relative to dir ("" for none)
  const char* fault;  // a part of the message
};

// Makes a file of the given size along with its parent folders, and returns its path so that the
// call can stand in an argument list. The path must contain a slash, since everything before the
// last one is taken as the folder. Size 0 gives an empty file.
std::string Make(const std::string& path, size_t size) {
  std::filesystem::create_directories(path.substr(0, path.rfind('/')));
  testing_support::WriteFile(path, testing_support::Text(size, 7));
  return path;
}

const Refusal kRefusals[] = {
    {"long name", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/p/longername.txt", 9)}; },
     "p/longername.txt", "not a DOS 8.3 name"},
    {"long extension", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/p/A.TEXT", 9)}; },
     "p/A.TEXT", "not a DOS 8.3 name"},
    {"two dots", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/A.B.C", 9)}; },
     "A.B.C", "not a DOS 8.3 name"},
    {"forbidden character", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/A+B.TXT", 9)}; },
     "A+B.TXT", "only letters, digits"},
    {"blank", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/A B.TXT", 9)}; },
     "A B.TXT", "only letters, digits"},
    {"device name", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/con.txt", 9)}; },
     "con.txt", "device name CON"},
    {"duplicate", [](auto d, auto s) {
       // Names clash after upper-casing, so README.TXT and readme.txt from different folders can't
       // both go in. The message names the later one and mentions the earlier.
       return std::vector<std::string>{"--stub", s, Make(d + "/p/README.TXT", 9), Make(d + "/q/readme.txt", 9)}; },
     "q/readme.txt", "same DOS name README.TXT as"},
    {"empty file", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, Make(d + "/p/EMPTY.TXT", 0)}; },
     "p/EMPTY.TXT", "is empty"},
    // Subfolders go in as folder records, whose paths hold 64 characters.
    {"folder path too long", [](auto d, auto s) {
       // Eight names of 8 characters and the 7 backslashes between them make 71, against a limit
       // of 64. Every single name is a valid one, so only the length can be at fault.
       Make(d + "/p/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH/B.TXT", 9);
       return std::vector<std::string>{"--stub", s, d + "/p"}; },
     "p/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH",
     "its DOS path AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH is 71 characters; "
     "a folder path holds at most 64"},
    {"empty folder", [](auto d, auto s) {
       std::filesystem::create_directories(d + "/p");
       return std::vector<std::string>{"--stub", s, d + "/p"}; },
     "p", "holds no files"},
    {"missing file", [](auto d, auto s) { return std::vector<std::string>{"--stub", s, d + "/NOPE.TXT"}; },
     "NOPE.TXT", "cannot be read"},
    {"dangling link", [](auto d, auto s) {
       Make(d + "/p/A.TXT", 9);
       std::filesystem::create_symlink("/nonexistent/x", d + "/p/LINK.TXT");
       return std::vector<std::string>{"--stub", s, d + "/p"}; },
     "p/LINK.TXT", "is a symbolic link that points nowhere (-> /nonexistent/x)"},
    {"not a regular file", [](auto d, auto s) {
       std::filesystem::create_directories(d + "/p");
       // Nothing ever writes to this pipe. A build that opened it for an ordinary read would wait
       // forever, so it has to be turned away by its type.
       mkfifo((d + "/p/PIPE").c_str(), 0644);
       return std::vector<std::string>{"--stub", s, d + "/p"}; },
     "p/PIPE", "not a regular file"},
    {"stub not MZ", [](auto d, auto) {
       return std::vector<std::string>{"--stub", Make(d + "/NOTMZ.EXE", 100), Make(d + "/A.TXT", 9)}; },
     "NOTMZ.EXE", "cannot be the installer's stub: not an MZ program"},
    {"stub with payload", [](auto d, auto) {
       pack::Payload payload;
       payload.files.push_back(pack::PayloadFile{});
       payload.files[0].name = "X.TXT";
       payload.files[0].data = testing_support::Text(10, 1);
       testing_support::WriteFile(d + "/OLD.EXE", testing_support::Installer(payload));
       return std::vector<std::string>{"--stub", d + "/OLD.EXE", Make(d + "/A.TXT", 9)}; },
     "OLD.EXE", "already carries an install payload"},
    // 66 + 88 + 22 + 1,048,400 + 22 bytes and a file table of 4 end 42
    // bytes behind byte 1,048,560.
    {"payload too large", [](auto d, auto s) {
       // 1,048,560 is 65,535 * 16: the MZ header gives its own length as a 16-bit count of 16-byte
       // paragraphs, and the payload has to fit within that length.
       return std::vector<std::string>{"--stub", s, "--store", Make(d + "/BIG.DAT", 1048400)}; },
     "out/I.EXE", "the payload is 42 bytes too large for the MZ header"},
    {"files over 1 MB as written", [](auto d, auto s) {
       // Either file fits alone, so the fault is found at the second, and B.DAT is the one named.
       // Both are stored, so the message can give the exact sum without "at least".
       return std::vector<std::string>{"--stub", s, "--store", Make(d + "/A.DAT", 600000),
                                       Make(d + "/B.DAT", 600000)}; },
     "B.DAT", "takes the files as written to 1200000 bytes, past the 1048560"},
    // 200 MB of zeros take at least 12,207 x 204 + 36 bytes however they
    // are encoded, and the 9 bytes before them 5: refused by their size,
    // before a byte is read.
    {"file whose size alone passes the limit", [](auto d, auto s) {
       std::string zeros = Make(d + "/ZEROS.DAT", 9);
       // truncate lengthens the file with a hole that reads as zeros, so the test needs hardly any
       // disk space for 200 MB.
       EXPECT_EQ(truncate(zeros.c_str(), 200000000), 0);
       return std::vector<std::string>{"--stub", s, Make(d + "/A.TXT", 9), zeros}; },
     "ZEROS.DAT", "takes the files as written to at least 2490269 bytes, past the 1048560"},
    // 2 GB: more than a record's size and DOS hold, set or not.
    {"file larger than DOS holds", [](auto d, auto s) {
       std::string big = Make(d + "/HUGE.DAT", 9);
       // 2147483648 is 2^31, one more than a signed 32-bit size can hold. --volume-size asks for a
       // set, so this refusal can't be mistaken for the 1 MB limit of a single installer.
       EXPECT_EQ(truncate(big.c_str(), 2147483648), 0);
       return std::vector<std::string>{"--stub", s, "--volume-size", "64M", big}; },
     "HUGE.DAT", "is 2147483648 bytes; an installer's file holds at most 2147483647"},
    // Three sparse files of 1.5 GB stored pass what the format's 32-bit
    // length and offsets reach, set or not: refused by their sizes, before
    // a byte is read or a volume written.
    {"payload past 4 GB", [](auto d, auto s) {
       std::vector<std::string> args = {"--stub", s, "--store", "--volume-size", "2047M"};
       for (const char* name : {"/A.DAT", "/B.DAT", "/C.DAT"}) {
         args.push_back(Make(d + name, 9));
         // Three times 1,610,612,736 is 4,831,838,208. The header (88), three record heads (66),
         // the terminator (22) and three table entries (12) add 188, which gives the 4,831,838,396
         // in the message.
         EXPECT_EQ(truncate(args.back().c_str(), 1610612736), 0);
       }
       return args; },
     "C.DAT", "the payload would take at least 4831838396 bytes, past the 4294967295 (4 GB less one)"},
    // Random bytes only fit stored, which 1.2 MB do not: the read stops
    // once the blocks of the first 1 MB pass what is left.
    {"file refused by its bytes read", [](auto d, auto s) {
       testing_support::WriteFile(d + "/NOISE.BIN", testing_support::Pattern(1200000, 3));
       return std::vector<std::string>{"--stub", s, d + "/NOISE.BIN"}; },
     "NOISE.BIN", "takes the files as written to at least 1200000 bytes"},
    {"installer too large for DOSBox", [](auto d, auto s) {
       // One byte too many costs 16, because the load image starts at a multiple of 16: the
       // biggest file ends the payload at 1,048,032, exactly 65,502 paragraphs, and one more byte
       // moves the image on by a whole paragraph.
       return std::vector<std::string>{"--stub", s, "--store", Make(d + "/BIG.DAT", BiggestForDosbox() + 1)}; },
     "out/I.EXE", "the installer would be 1048080 bytes, 16 more than the 1048064 (2047 pages of 512) that DOSBox "
                  "can start: its loader keeps only 11 bits of the MZ page count"},
    {"output inside the packed folder", [](auto d, auto s) {
       // I.EXE doesn't exist yet here, so the clash must be seen from the folder and not from the
       // list of files in it. The slash at the end of the folder's name must not hide it.
       Make(d + "/out/A.TXT", 9);
       return std::vector<std::string>{"--stub", s, d + "/out/"}; },
     "out/I.EXE", "would be written among the files it packs"},
    {"output given as an input", [](auto d, auto s) {
       Make(d + "/A.TXT", 9);
       Make(d + "/out/I.EXE", 9);
       return std::vector<std::string>{"--stub", s, d + "/A.TXT", d + "/out/I.EXE"}; },
     "out/I.EXE", "would be written among the files it packs"},
    {"forbidden character in the default directory", [](auto d, auto s) {
       return std::vector<std::string>{"--stub", s, "--default-dir", "C:\\VE+XA", Make(d + "/A.TXT", 9)}; },
     "", "--default-dir C:\\VE+XA: holds the character '+'"},
    {"two backslashes", [](auto d, auto s) {
       return std::vector<std::string>{"--stub", s, "--default-dir", "C:\\\\VEXA", Make(d + "/A.TXT", 9)}; },
     "", "two backslashes"},
    {"colon out of place", [](auto d, auto s) {
       return std::vector<std::string>{"--stub", s, "--default-dir", "C:\\A:B", Make(d + "/A.TXT", 9)}; },
     "", "colon"},
    {"no drive letter", [](auto d, auto s) {
       return std::vector<std::string>{"--stub", s, "--default-dir", "1:\\VEXA", Make(d + "/A.TXT", 9)}; },
     "", "no drive letter"},
    // \GAMES\VEXADEMO and a folder path of 49 characters: 65 from the root.
    {"folder past DOS's path limit", [](auto d, auto s) {
       Make(d + "/p/SHORT/A.TXT", 9);
       // PAST and five names of 8 make 4 + 5 * 9 = 49 characters. \GAMES\VEXADEMO is 15 and the
       // joining backslash 1, so 65 in all. SHORT stays within the limit and must not be the
       // folder named.
       Make(d + "/p/PAST/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/B.TXT", 9);
       return std::vector<std::string>{"--stub", s, "--default-dir", "C:\\GAMES\\VEXADEMO", d + "/p"}; },
     "p/PAST/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH",
     "the deepest folder, C:\\GAMES\\VEXADEMO\\PAST\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH below the "
     "default directory, is 65 characters long from the root, past the 64 that DOS allows"},
    {"default directory too long", [](auto d, auto s) {
       // Three characters and 44 make 47. The name of 44 letters also breaks the 8.3 rule, so this
       // row relies on the length being reported first.
       return std::vector<std::string>{"--stub", s, "--default-dir", "C:\\" + std::string(44, 'A'),
                                       Make(d + "/A.TXT", 9)}; },
     "", "47 characters long; the installer's field holds 46"},
};

// Each row must give exit code 1 and a single line that begins with the path of the faulty file,
// and must leave the output folder as it was. The trace adds the row's title to a failure, since
// all rows share the same checks.
TEST_F(BuildTest, EachRefusalIsOneLineNamingTheFileAndLeavesNoOutput) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    std::string caseDir = testing_support::ScratchDir();
    std::string outDir = caseDir + "/out";
    std::filesystem::create_directories(outDir);
    testing_support::WriteFile(caseDir + "/STUB.EXE", testing_support::StubExe());
    std::vector<std::string> args = {"build", "-o", outDir + "/I.EXE"};
    for (const std::string& a : refusal.setup(caseDir, caseDir + "/STUB.EXE")) args.push_back(a);
    // Taken after setup has run, because some rows put files of their own in the output folder.
    // Comparing the names before and after also catches a temporary file left behind, not just a
    // half-made I.EXE.
    std::vector<std::string> before = testing_support::Names(outDir);
    Result r = Vexapack(args);
    EXPECT_EQ(r.code, 1);
    // Rows without a file get an empty prefix, which every message starts with, so for them only
    // the fault text is checked. rfind with position 0 tests for a match at the very start.
    std::string prefix = refusal.file.empty() ? "" : caseDir + "/" + refusal.file + ": ";
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(refusal.fault), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(testing_support::Names(outDir), before);
  }
}

// A tree that fits below its default directory but not below the longest
// destination a user can type builds, with a warning that says how long a
// destination may be.
TEST_F(BuildTest, ATreeThatATypedDestinationCouldTakePastDosPathLimitWarns) {
  Make(dir + "/p/A234567/B2345678/C2345678/D2345678/F.TXT", 9);  // 34 characters deep
  Make(dir + "/q/A234567/B2345678/F.TXT", 9);                    // 16: fits below any
  // The path is 7 + 3 * 9 = 34 characters. A destination of n characters adds n - 2 from the root
  // and one backslash, so n + 33 may be at most 64 and n at most 31.
  Result r = Vexapack({"build", "-o", out + "/P.EXE", "--stub", stub, dir + "/p"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "vexapack: warning: the deepest folder, A234567\\B2345678\\C2345678\\D2345678, passes the 64 "
                   "characters that DOS allows a path when a user types a destination longer than 31 characters "
                   "(the installer's editor takes 46); the installer then fails that folder and its files\n");
  // With 16 characters, even a destination of 46 gives 44 + 1 + 16 = 61 from the root. No warning
  // is due, and the error output must be empty.
  r = Vexapack({"build", "-o", out + "/Q.EXE", "--stub", stub, dir + "/q"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST_F(BuildTest, AnExistingOutputStaysWhenTheBuildIsRefused) {
  // Three bytes that no build could produce: if they are still there afterwards, the refused build
  // neither replaced nor cut short the old file.
  testing_support::WriteFile(out + "/I.EXE", Bytes{1, 2, 3});
  Make(dir + "/p/EMPTY.TXT", 0);
  EXPECT_EQ(Vexapack({"build", "-o", out + "/I.EXE", "--stub", stub, dir + "/p"}).code, 1);
  EXPECT_EQ(testing_support::ReadFile(out + "/I.EXE"), (Bytes{1, 2, 3}));
  // Here the inputs are good and only the output's folder is missing. The message must blame the
  // output path; the system's reason after it is left open.
  Result r = Vexapack({"build", "-o", dir + "/missing/I.EXE", "--stub", stub, Make(dir + "/A.TXT", 5)});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind(dir + "/missing/I.EXE: cannot be written: ", 0), 0u) << r.err;
}

// Calls CheckDefaultDir directly, without starting the program, so many spellings can be tried
// cheaply. An accepted directory comes back in upper case with a closing backslash kept; a refused
// one must give a reason containing the row's text.
TEST(DefaultDir, AcceptsWhatTheEditorTakesAndBothEnginesPrepareAlike) {
  struct Case {
    std::string dir;
    std::string accepted;  // empty: refused
    const char* why;       // a part of the refusal
  } cases[] = {
      {"C:\\VEXA", "C:\\VEXA", ""},
      {"c:\\games", "C:\\GAMES", ""},
      {"d:\\Games\\v1.0\\{X}~$", "D:\\GAMES\\V1.0\\{X}~$", ""},
      {"C:\\", "C:\\", ""},
      {"C:\\GAMES\\", "C:\\GAMES\\", ""},
      {"C:\\A B", "", "holds a blank"},
      {"C:\\A\tB", "", "holds the control code 9"},
      {"C:/GAMES", "", "holds '/'"},
      {"C:\\VE+XA", "", "holds the character '+'"},
      {"C:\\A;B", "", "holds the character ';'"},
      {"GAMES", "", "must begin with a drive letter, a colon and a backslash"},
      {"\\GAMES", "", "must begin with a drive letter"},
      {"C:GAMES", "", "must begin with a drive letter"},
      {"", "", "must begin with a drive letter"},
      {"1:\\VEXA", "", "names no drive letter before its colon"},
      {"C:\\A:B", "", "colon"},
      {"C:\\\\VEXA", "", "two backslashes"},
      {"C:\\LONGERNAME", "", "the directory LONGERNAME: not a DOS 8.3 name"},
      {"C:\\A.B.C", "", "the directory A.B.C: not a DOS 8.3 name"},
      {"C:\\..\\X", "", "the directory ..: not a DOS 8.3 name"},
      {"C:\\A,B", "", "the directory A,B: not a DOS 8.3 name: it holds the character ',' (only letters"},
      {"C:\\CAF\x82", "", "the directory CAF\x82: not a DOS 8.3 name: it holds the byte 0x82 (only letters"},
      {"C:\\NUL", "", "the directory NUL: the DOS device name NUL"},
      {"C:\\" + std::string(8, 'A') + std::string(4, '\\') , "", "two backslashes"},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEE", "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEE", ""},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE", "", "47 characters long; the installer's field holds 46"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    std::string accepted, why;
    // Success is expected exactly when the row has an accepted form. The last two rows mark the
    // limit: 3 + 4 * 9 + 7 = 46 characters pass, and one letter more is refused.
    EXPECT_EQ(vexapack::CheckDefaultDir(c.dir, &accepted, &why), !c.accepted.empty()) << why;
    if (!c.accepted.empty()) {
      EXPECT_EQ(accepted, c.accepted);
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(VexapackCommandLine, HelpVersionAndErrorsThatNameTheOption) {
  // The empty string stands for no subcommand, so the first round checks a plain --help.
  for (const char* sub : {"", "build", "list", "verify", "extract"}) {
    std::vector<std::string> args;
    if (*sub) args.push_back(sub);
    args.push_back("--help");
    Result r = Vexapack(args);
    EXPECT_EQ(r.code, 0) << sub;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub << r.out;
  }
  Result r = Vexapack({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "vexapack 1.0.0\n");
  // A run without arguments is an error: the usage text goes to the error output and standard
  // output stays empty, so a script reading the output gets nothing.
  r = Vexapack({});
  EXPECT_EQ(r.code, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Usage: vexapack"), std::string::npos) << r.err;
  // Each error is one line that names the option and the word at fault.
  struct Case {
    // None of the files named in these rows is made by the test. Exit code 64, and not 1, shows
    // that the command line is judged before any input is opened. For --required-kb, text that
    // isn't a number and a number outside 0 to 2147483647 must get different messages.
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"frob", "X.EXE"}, "vexapack: 'frob' is not a command"},
      {{"build", "--store", "--compress", "-o", "X.EXE", "A.TXT"}, "--compress"},
      {{"build", "A.TXT"}, "--output is required"},
      {{"build", "-o", "X.EXE", "--required-kb", "abc", "A.TXT"}, "vexapack: --required-kb: 'abc' is not a number"},
      {{"build", "-o", "X.EXE", "--required-kb", "12k", "A.TXT"}, "--required-kb: '12k' is not a number"},
      {{"build", "-o", "X.EXE", "--required-kb", "-3", "A.TXT"}, "--required-kb: '-3' is out of range"},
      {{"build", "-o", "X.EXE", "--required-kb", "2147483648", "A.TXT"}, "--required-kb: '2147483648' is out of"},
      {{"list", "--bogus", "X.EXE"}, "--bogus"},
  };
  for (const Case& c : cases) {
    r = Vexapack(c.args);
    EXPECT_EQ(r.code, 64) << c.err;
    EXPECT_EQ(r.err.rfind("vexapack: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace

namespace {

// The default carries checksums; --no-checksum writes the same installer in
// the plain format: no announcement, a terminator of zeros, no file table.
TEST_F(BuildTest, ChecksumsByDefaultAndThePlainFormatOnRequest) {
  // The time is fixed and the input shared, so the two installers can differ only in what the
  // checksum option changes.
  WriteDated(dir + "/a.txt", testing_support::Text(5000, 1), 1994, 8, 23, 10, 51, 14);
  Result with = Vexapack({"build", "-o", out + "/WITH.EXE", "--stub", stub, dir + "/a.txt"});
  Result plain = Vexapack({"build", "-o", out + "/PLAIN.EXE", "--stub", stub, "--no-checksum", dir + "/a.txt"});
  ASSERT_EQ(with.code, 0) << with.err;
  ASSERT_EQ(plain.code, 0) << plain.err;
  Bytes w = testing_support::ReadFile(out + "/WITH.EXE"), p = testing_support::ReadFile(out + "/PLAIN.EXE");
  MzLayout info;
  std::string error;
  ASSERT_TRUE(pack::ReadMzHeader(p, &info, &error)) << error;
  // The offset read from the plain installer serves for both, as they are built on the same stub.
  // The length at 84 is filled in only with checksums, so it has to come from w.
  size_t at = info.payloadOffset, length = Le32(&w[at + 84]);
  // The announced length runs through the 22-byte terminator but not the file table behind it, so
  // going back 22 from its end finds the terminator. The records are equal in both, so the
  // position holds for the plain one too.
  size_t terminator = at + length - 22;
  EXPECT_EQ(Bytes(w.begin() + at + 80, w.begin() + at + 84), (Bytes{'V', 'X', 'C', '1'}));
  EXPECT_EQ(Bytes(p.begin() + at + 80, p.begin() + at + 88), Bytes(8, 0));
  EXPECT_EQ(Bytes(w.begin() + at + 88, w.begin() + terminator), Bytes(p.begin() + at + 88, p.begin() + terminator));
  // 26 bytes are the terminator's 22 and the 4 where the other installer has its file table.
  EXPECT_EQ(Bytes(p.begin() + terminator, p.begin() + terminator + 26), Bytes(26, 0));
  EXPECT_EQ(Le16(&w[terminator + 12]), 1);
  EXPECT_NE(Le32(&w[terminator + 22]), 0u);  // the file's CRC-32
  EXPECT_NE(Vexapack({"verify", out + "/PLAIN.EXE"}).out.find("only the structure could be checked"),
            std::string::npos);
}

}  // namespace

namespace {

// A set is cut as its payload is written, from a file on disk: every
// volume reads back as one payload, and the files come out as they went
// in, whatever the number of threads.
TEST_F(BuildTest, ASetIsCutFromThePayloadOnDisk) {
  std::string product = Folder("product");
  // The noise doesn't shrink, so its 500,000 bytes alone take more than two volumes of 200K. The
  // text is there to send a compressed file through the cutting as well.
  Bytes text = testing_support::Text(700000, 4), noise = testing_support::Pattern(500000, 4);
  testing_support::WriteFile(product + "/TEXT.TXT", text);
  testing_support::WriteFile(product + "/NOISE.BIN", noise);
  Bytes first;
  for (const char* jobs : {"1", "4"}) {
    Result r = Vexapack({"build", "-o", out + "/INSTALL.EXE", "--stub", stub, "--jobs", jobs, "--volume-size",
                         "200K", product});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("INSTALL.004: volume 4 of "), std::string::npos) << r.out;
    Bytes all;
    // The first volume is the installer itself, and the numbered ones start at 002.
    for (const char* name : {"INSTALL.EXE", "INSTALL.002", "INSTALL.003", "INSTALL.004"}) {
      Bytes v = testing_support::ReadFile(out + "/" + name);
      all.insert(all.end(), v.begin(), v.end());
    }
    // The run with one job supplies the reference, and the run with four has to match it across
    // all volumes joined in order. It writes over the same names, so the bytes are kept in memory.
    if (first.empty()) first = all;
    EXPECT_EQ(all, first) << jobs << " jobs";
  }
  // Only the first volume is named, here and for extract; the others have to be found from it.
  Result v = Vexapack({"verify", out + "/INSTALL.EXE"});
  EXPECT_EQ(v.code, 0) << v.out << v.err;
  ASSERT_EQ(Vexapack({"extract", out + "/INSTALL.EXE", "-C", dir + "/x"}).code, 0);
  EXPECT_EQ(testing_support::ReadFile(dir + "/x/TEXT.TXT"), text);
  EXPECT_EQ(testing_support::ReadFile(dir + "/x/NOISE.BIN"), noise);
  // Nothing but the volumes: no temporary file stays behind.
  for (const auto& e : std::filesystem::directory_iterator(out))
    EXPECT_TRUE(std::regex_match(e.path().filename().string(), std::regex("INSTALL\\.(EXE|[0-9]{3})")))
        << e.path();
  // A TMPDIR that cannot hold the payload is named, and the set stays.
  Bytes volume1 = testing_support::ReadFile(out + "/INSTALL.EXE");
  // Volumes of 100K would change INSTALL.EXE and call for a fifth volume, as the noise alone fills
  // more than four. An unchanged first volume and no INSTALL.005 therefore show that the failed
  // build wrote nothing over the old set.
  Result noTemp = Vexapack({"build", "-o", out + "/INSTALL.EXE", "--stub", stub, "--volume-size", "100K", product},
                           {"TMPDIR=" + dir + "/missing"});
  EXPECT_EQ(noTemp.code, 1);
  EXPECT_EQ(noTemp.err, "vexapack: the payload's temporary file in " + dir +
                            "/missing (TMPDIR) cannot be made: No such file or directory\n");
  EXPECT_EQ(testing_support::ReadFile(out + "/INSTALL.EXE"), volume1);
  EXPECT_FALSE(std::filesystem::exists(out + "/INSTALL.005"));
}

}  // namespace
