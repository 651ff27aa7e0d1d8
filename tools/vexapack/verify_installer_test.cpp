// vexapack verify on sound and damaged installers: each damage found, with
// its offset in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "pack/lzw_encoder.h"
#include "format/payload_format.h"
#include "pack/mz_header.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"
#include "tools/vexapack/payload_walk.h"
#include "tools/vexapack/walk_faults.h"

namespace {

using pack::Bytes;
using pack::Layout;
using pack::Payload;
using pack::PayloadFile;

// Gives each file the same fixed time and date, so test files differ just by name, data and
// compression. Data is stored as it is unless compress is set.
PayloadFile File(const std::string& name, const Bytes& data, bool compress = false) {
  PayloadFile f;
  f.name = name;
  f.data = data;
  f.compress = compress;
  f.time = 0x5667;
  f.date = 0x1D17;
  return f;
}

// Three files, the middle one compressed in two blocks; the stub places P
// at 66.
Payload Sound() {
  // Leaves checksums at its default; a test that needs them sets the flag on its copy.
  Payload p;
  p.requiredKb = 640;
  p.files.push_back(File("README.TXT", testing_support::Text(300, 1)));
  // 20,000 bytes make one block of 16,384 and one of 3,616. The cases that look for the second
  // block generate this text again, so its length and seed must stay the same there.
  p.files.push_back(File("MANUAL.TXT", testing_support::Text(20000, 2), true));
  p.files.push_back(File("DATA.BIN", testing_support::Pattern(100, 3)));
  return p;
}

// The file offset of a payload offset: the payload starts at P = 66.
size_t At(size_t payloadOffset) { return 66 + payloadOffset; }

// One row of the table below: make replaces *exe with a damaged installer and returns an offset
// from the start of the file, not of the payload.
struct Damage {
  const char* what;
  // Builds the damaged installer; returns the offset the report must name.
  std::function<size_t(Bytes* exe)> make;
  // A part of the expected message, searched for anywhere in the error output, so a row may give
  // just the wording that matters.
  const char* fault;
};

// Fills layout with offsets counted from the start of the payload; they must go through At before
// they index the file.
Bytes Build(const Payload& p, Layout* layout) { return testing_support::Installer(p, layout); }

// Damage is made in two ways. Where the fault can be expressed as a Payload, the row changes that
// before Build, so the rest of the file is laid out to match. Otherwise it builds a sound
// installer and then patches or cuts its bytes at offsets taken from the layout.
const Damage kDamages[] = {
    {"not MZ", [](Bytes* exe) { Layout l; *exe = Build(Sound(), &l); (*exe)[1] = 'X'; return size_t{0}; },
     "not an MZ program"},
    {"bad magic", [](Bytes* exe) {
       Payload p = Sound();
       p.magic1 = 0x1958;
       Layout l;
       *exe = Build(p, &l);
       // The magic words open the payload, so the fault lies at its first byte, 66.
       return size_t{66}; },
     "bad magic words 0x1958 0x6431"},
    {"magic words swapped", [](Bytes* exe) {
       // Each word holds the value that belongs in the other, so a check that ignored their order
       // would let this pass.
       Payload p = Sound();
       p.magic1 = 0x6431;
       p.magic2 = 0x1959;
       Layout l;
       *exe = Build(p, &l);
       return size_t{66}; },
     "bad magic words"},
    {"default directory without NUL", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       // Overwrites the whole field, since a single NUL left in it would end the string. The field
       // starts 8 bytes into the payload, at 74 in the file.
       std::fill_n(exe->begin() + At(kHeaderDefaultDir), kDefaultDirSize, 'A');
       return size_t{66 + 8}; },
     "no NUL within its 80 bytes"},
    {"lower-case name", [](Bytes* exe) {
       Payload p = Sound();
       p.files[1].name = "b.txt";
       Layout l;
       *exe = Build(p, &l);
       // The name field starts 4 bytes into a record, and a fault of the name is reported there
       // rather than at the record's start.
       return At(l.recordOffsets[1]) + 4; },
     "the name \"b.txt\" is not an upper-case DOS 8.3 name; the installer fails it"},
    {"wildcard in a name", [](Bytes* exe) {
       Payload p = Sound();
       p.files[1].name = "A*.TXT";
       Layout l;
       *exe = Build(p, &l);
       return At(l.recordOffsets[1]) + 4; },
     "is not an upper-case DOS 8.3 name"},
    {"second record of a path", [](Bytes* exe) {
       Payload p = Sound();
       p.files[2].name = p.files[0].name;
       Layout l;
       *exe = Build(p, &l);
       // The later of the two records is blamed, at its start and not at its name, because the
       // name is valid by itself.
       return At(l.recordOffsets[2]); },
     "has the path of an earlier record; the installer fails it"},
    {"damaged checksum tag", [](Bytes* exe) {
       Payload p = Sound();
       // Checksums are turned on so that the header holds an announcement. One flipped bit then
       // leaves bytes that are neither the tag nor NUL, which must not pass for an installer
       // without checksums.
       p.checksums = true;
       Layout l;
       *exe = Build(p, &l);
       (*exe)[At(kHeaderAnnouncement)] ^= 0x01;
       return At(kHeaderAnnouncement); },
     "the checksum announcement is damaged: header bytes 80-87 hold neither \"VXC1\" and a length nor NUL"},
    {"name without NUL", [](Bytes* exe) {
       Payload p = Sound();
       // Thirteen letters fill the field to its last byte and leave no room for the NUL.
       p.files[1].name = std::string(kNameSize, 'A');
       Layout l;
       *exe = Build(p, &l);
       return At(l.recordOffsets[1]) + 4; },
     "no NUL within its 13 bytes"},
    {"name that leaves the folder", [](Bytes* exe) {
       Payload p = Sound();
       // Eleven characters fit the field with their NUL, so it is the check of the name's form
       // that has to catch this.
       p.files[2].name = "..\\AUTOEXEC";
       Layout l;
       *exe = Build(p, &l);
       return At(l.recordOffsets[2]) + 4; },
     "is not an upper-case DOS 8.3 name; the installer fails it"},
    {"negative size", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       // Stored as 0xFFFFFFFB, which is -5 when read as signed. A size that is wrong in itself is
       // reported at the record; one that is just too large, as in the next case, at the data.
       PutLe32(&(*exe)[At(l.recordOffsets[2]) + kRecordSizeField], static_cast<uint32_t>(-5));
       return At(l.recordOffsets[2]); },
     "negative"},
    {"stored data longer than the payload area", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       // DATA.BIN really has 100 bytes, so the claimed 5,000 run past the end of the payload area.
       PutLe32(&(*exe)[At(l.recordOffsets[2]) + kRecordSizeField], 5000);
       return At(l.dataOffsets[2]); },
     "the data of DATA.BIN (5000 bytes) is cut short"},
    {"file cut within a record", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       // Ten of the record's 22 bytes remain: the 4 before the name and 6 of the name.
       exe->resize(At(l.recordOffsets[2]) + 10);
       return At(l.recordOffsets[2]); },
     "the record is cut short: the payload area ends at"},
    {"file cut within stored data", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       exe->resize(At(l.dataOffsets[0]) + 5);
       return At(l.dataOffsets[0]); },
     "the data of README.TXT (300 bytes) is cut short"},
    {"malformed first block", [](Bytes* exe) {
       // The first code takes the eight bits of byte 0 and the lowest bit of byte 1: 255 + 256 =
       // 511. The OR leaves the other bits of byte 1 alone.
       Layout l;
       *exe = Build(Sound(), &l);
       (*exe)[At(l.dataOffsets[1])] = 0xFF;  // a first code of 511
       (*exe)[At(l.dataOffsets[1]) + 1] |= 0x01;
       return At(l.dataOffsets[1]); },
     "a compressed block of MANUAL.TXT does not decode"},
    {"malformed second block", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       Bytes text = testing_support::Text(20000, 2);
       // Blocks follow each other directly, so encoding the first 16,384 bytes again gives the
       // length to skip to reach the second block.
       size_t second = At(l.dataOffsets[1]) + pack::LzwEncodeBlock(text.data(), 16384).size();
       (*exe)[second] = 0xFF;
       (*exe)[second + 1] = 0xFF;
       return second; },
     "a compressed block of MANUAL.TXT does not decode"},
    {"compressed data cut short", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       Bytes text = testing_support::Text(20000, 2);
       size_t second = At(l.dataOffsets[1]) + pack::LzwEncodeBlock(text.data(), 16384).size();
       // The first block stays whole and 3 bytes of the second remain, so the report must name the
       // second block and not the start of the file's data.
       exe->resize(second + 3);
       return second; },
     "does not decode"},
    // 66 + 88 + 22 + 16 bytes end on a paragraph: no room for a record.
    {"missing terminator", [](Bytes* exe) {
       Payload p;
       p.files.push_back(File("A.TXT", testing_support::Text(16, 1)));
       p.terminator = false;
       Layout l;
       *exe = Build(p, &l);
       return size_t{192}; },
     "missing terminator: the payload area ends at 192"},
    {"missing terminator before padding", [](Bytes* exe) {
       // The data ends at 66 + 88 + 22 + 20 = 196 and is padded to the next paragraph, 208. The
       // offset reported is the end of the data, while the message gives the end of the area.
       Payload p;
       p.files.push_back(File("A.TXT", testing_support::Text(20, 1)));
       p.terminator = false;
       Layout l;
       *exe = Build(p, &l);
       return size_t{196}; },
     "missing terminator: the payload area ends at 208"},
    {"load image cut short", [](Bytes* exe) {
       Layout l;
       *exe = Build(Sound(), &l);
       // The load image comes last in the file, so the cut falls in it, and the offset expected is
       // the new end of the file.
       exe->resize(exe->size() - 10);
       return exe->size(); },
     "the load image is cut short"},
};

TEST(VerifyInstaller, ASoundInstallerPassesAndSaysWhatWasChecked) {
  for (bool checksums : {false, true}) {
    std::string path = testing_support::ScratchDir() + "/I.EXE";
    Payload p = Sound();
    p.checksums = checksums;
    Layout l;
    testing_support::WriteFile(path, Build(p, &l));
    testing_support::ProcessResult r = testing_support::Vexapack({"verify", path});
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole line is compared. The sample has no folders, so nothing may stand between the file
    // count and the comma.
    EXPECT_EQ(r.out, path + ": sound: 3 files, payload from offset 66 to the terminator at " +
                         std::to_string(At(l.terminatorOffset)) + "; " +
                         (checksums ? "the payload's CRC-32 and every file's CRC-32 match"
                                    : "no checksums, so only the structure could be checked") +
                         "\n");
  }
}

TEST(VerifyInstaller, EachDamageIsReportedWithItsOffset) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    Bytes exe;
    size_t offset = damage.make(&exe);
    std::string path = testing_support::ScratchDir() + "/I.EXE";
    testing_support::WriteFile(path, exe);
    testing_support::ProcessResult r = testing_support::Vexapack({"verify", path});
    EXPECT_EQ(r.code, 1);
    std::string prefix = path + ": offset " + std::to_string(offset) + ": ";
    // A search from position 0 that must return 0 ties the prefix to the start of the output, so
    // the damage has to be the first fault reported. The colon after the number keeps 66 from
    // matching 660.
    EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(damage.fault), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(VerifyInstaller, AFileThatCannotBeReadIsNamed) {
  std::string dir = testing_support::ScratchDir();
  testing_support::ProcessResult r = testing_support::Vexapack({"verify", dir + "/NONE.EXE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, dir + "/NONE.EXE: cannot be read: No such file or directory\n");
  // A folder exists but cannot be walked, so it gets a message of its own instead of a system
  // error.
  r = testing_support::Vexapack({"verify", dir});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, dir + ": is not a regular file\n");
}

TEST(VerifyInstaller, WarnsOfAnInstallerTooLargeForDosbox) {
  // 2,047 pages start in DOSBox; one paragraph more does not.
  for (size_t fileBytes : {size_t{1048064}, size_t{1048080}}) {
    SCOPED_TRACE(fileBytes);
    Payload p;
    p.files.push_back(File("BIG.DAT", Bytes(1, 7)));
    // Measures the payload with one byte of data and takes that byte off again. The file is stored
    // uncompressed, so each further byte of data adds exactly one.
    size_t overhead = pack::EncodePayload(p).size() - 1;
    p.files[0].data = testing_support::Pattern(fileBytes - 32 - 66 - overhead, 1);
    Layout layout;
    Bytes exe = Build(p, &layout);
    // The two sizes lie 16 bytes apart on either side of the limit, so the checks below mean
    // nothing unless the file has exactly the size asked for.
    ASSERT_EQ(exe.size(), fileBytes);
    std::string path = testing_support::ScratchDir() + "/BIG.EXE";
    testing_support::WriteFile(path, exe);
    testing_support::ProcessResult r = testing_support::Vexapack({"verify", path});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(": sound:"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, fileBytes == 1048064 ? ""
                                          : "vexapack: warning: " + path +
                                                ": 1048080 bytes, 16 more than the 1048064 (2047 pages of 512) "
                                                "that DOSBox can start: its loader keeps only 11 bits of the MZ "
                                                "page count\n");
  }
}

}  // namespace

namespace {

TEST(VerifyInstaller, CountsOfOneAreSingular) {
  std::string dir = testing_support::ScratchDir();
  Payload one;
  one.files.push_back(File("ONE.TXT", testing_support::Text(10, 1)));
  Layout l;
  testing_support::WriteFile(dir + "/ONE.EXE", Build(one, &l));
  testing_support::ProcessResult r = testing_support::Vexapack({"verify", dir + "/ONE.EXE"});
  EXPECT_EQ(r.out.rfind(dir + "/ONE.EXE: sound: 1 file, payload", 0), 0u) << r.out;

  // The last record zeroed, a false terminator: one file of the table is
  // never reached.
  Payload sound = Sound();
  sound.checksums = true;
  Bytes exe = Build(sound, &l);
  // A record of zeros reads as the terminator, so the walk stops after two files although the
  // table was built with three.
  std::fill_n(exe.begin() + static_cast<long>(At(l.recordOffsets[2])), kFileRecordSize, 0);
  // Walks the bytes in this process instead of running the tool; "I.EXE" below is just the label
  // for the fault lines, and no such file is written.
  vexapack::Walked w = vexapack::WalkInstaller(exe);
  std::vector<std::string> lines = vexapack::FaultLines("I.EXE", w);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& s) {
                           return s.find("1 of the 3 files in the file table was not reached") != std::string::npos;
                         }),
            lines.end())
      << (lines.empty() ? "" : lines.back());
}

}  // namespace
