// Installers with checksums, damaged where a floppy or a download damages
// them: how the installer ends, what vexapack verify names, and what
// extract --keep-going writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/host/host_control.h"
#include "tests/sound_installer.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using namespace testing_support;

// How the installer ends on the host engine.
enum class Ends {
  kInstalled,       // exit 0, the final screen
  kDamagedWarning,  // exit 4, the damage warning after the copy
  kRefused,         // exit 4, the damage warning before anything is created
};

// Offsets are kept as functions of the sound installer, because the table is also built just to
// count its rows, when no installer is at hand to measure.
struct Row {
  std::string what;
  std::function<void(const Sound&, Bytes*)> damage;
  Ends ends;
  // Each text must stand in verify's report, each in its own line.
  std::vector<std::function<std::string(const Sound&)>> named;
  // Compared whole with the folder's listing, so the order counts; empty when no file may be
  // written.
  std::vector<std::string> extracted;  // what extract --keep-going writes
};

// XOR with a nonzero mask changes the byte whatever it held. The announced-length row passes 0x10
// for byte kP + 86, the third of the little-endian field at kP + 84, which moves the length by
// 0x10 * 65536 = 1048576 bytes.
std::function<void(const Sound&, Bytes*)> Flip(std::function<size_t(const Sound&)> at, uint8_t bits = 1) {
  return [at, bits](const Sound& s, Bytes* b) { (*b)[at(s)] ^= bits; };
}

// The text may be just the start of the report's line, since the verify test compares prefixes;
// that test also puts the path in front.
std::function<std::string(const Sound&)> Line(std::function<size_t(const Sound&)> at, std::string what) {
  return [at, what](const Sound& s) { return "offset " + std::to_string(at(s)) + ": " + what; };
}

const std::string kPayloadCrc = "the payload's CRC-32 does not match";
std::string FileCrc(const char* name) { return std::string(name) + " does not match its CRC-32"; }

std::vector<Row> Rows() {
  // The fault is placed where the stored CRC lies, four bytes into the terminator, not where the
  // byte was changed, so damage to header, records and data can share this line.
  auto payloadCrc = Line([](const Sound& s) { return Terminator(s) + 4; }, kPayloadCrc);
  const std::vector<std::string> all = {"A.TXT", "B.BIN", "C.TXT", "D.DAT"};
  // Two levels of checksum tell the rows apart. The payload's CRC notices header, records and
  // data, while a file's CRC notices its data: a changed date in C.TXT's record still lets C.TXT
  // be extracted. The file table is outside the payload's CRC, so its row lacks that line.
  // Table(s) + 8 falls in the third four-byte entry, hence C.TXT.
  return {
      {"a byte of the header (required space)", Flip([](const Sound&) { return size_t{kP + 4}; }), Ends::kDamagedWarning, {payloadCrc}, all},
      {"a byte of a record (the date)", Flip([](const Sound& s) { return Record(s, 2) + 21; }), Ends::kDamagedWarning, {payloadCrc}, all},
      {"a byte of stored data", Flip([](const Sound& s) { return Data(s, 0) + 1000; }), Ends::kDamagedWarning,
       {payloadCrc, Line([](const Sound& s) { return Record(s, 0); }, FileCrc("A.TXT"))},
       {"B.BIN", "C.TXT", "D.DAT"}},
      // The first code is a literal: another literal still decodes.
      {"a byte of compressed data that still decodes", Flip([](const Sound& s) { return Data(s, 1); }), Ends::kDamagedWarning,
       {payloadCrc, Line([](const Sound& s) { return Record(s, 1); }, FileCrc("B.BIN"))},
       {"A.TXT", "C.TXT", "D.DAT"}},
      {"a byte of the terminator's payload CRC", Flip([](const Sound& s) { return Terminator(s) + 5; }), Ends::kDamagedWarning,
       {payloadCrc}, all},
      {"a byte of the file table", Flip([](const Sound& s) { return Table(s) + 8; }), Ends::kInstalled,
       {Line([](const Sound& s) { return Terminator(s) + 8; }, "the file table's CRC-32 does not match"),
        Line([](const Sound& s) { return Record(s, 2); }, FileCrc("C.TXT"))},
       {"A.TXT", "B.BIN", "D.DAT"}},
      {"a zeroed 512-byte sector over a record (a false terminator)",
       [](const Sound& s, Bytes* b) {
         // Rounds down to the sector holding the record's start: a record at 1300 would give 1300
         // / 512 * 512 = 1024 and zero bytes 1024 to 1535. The zeros before the record hit the end
         // of A.TXT's data, so A.TXT is expected to fail its CRC too.
         size_t sector = Record(s, 1) / 512 * 512;
         std::fill(b->begin() + static_cast<long>(sector), b->begin() + static_cast<long>(sector + 512), 0);
       },
       Ends::kDamagedWarning,
       {payloadCrc, Line([](const Sound& s) { return Record(s, 0); }, FileCrc("A.TXT")),
        Line([](const Sound& s) { return Record(s, 1); }, "a record of size 0 ends the files before the announced "
                                                          "terminator"),
        Line([](const Sound& s) { return Record(s, 1); }, "3 of the 4 files in the file table were not reached")},
       {}},
      {"a byte of the announced length, past the end of the file",
       Flip([](const Sound&) { return size_t{kP + 86}; }, 0x10), Ends::kRefused,
       {Line([](const Sound&) { return size_t{kP + 84}; }, "the announced payload length")},
       {}},
      {"cut inside the data", [](const Sound& s, Bytes* b) { b->resize(Data(s, 3) + 50); }, Ends::kRefused,
       {Line([](const Sound&) { return size_t{kP + 84}; }, "the announced payload length"),
        Line([](const Sound& s) { return Data(s, 3); }, "the data of D.DAT (100 bytes) is cut short")},
       {}},
  };
}

// Text behind the last newline is dropped, and an empty line counts as a line, which matters to
// the verify test's comparison of counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  return lines;
}

// Each test of a row takes the sound installer with the row's damage.
class DamagedChecksums : public ::testing::TestWithParam<int> {
 protected:
  // Built at the first call and shared by the suite's tests, so damage goes into a copy.
  static const Sound& sound() {
    static const Sound s = MakeSound(true);
    return s;
  }
  const Row& row() const {
    static const std::vector<Row> rows = Rows();
    return rows[GetParam()];
  }
  // The row measures its offsets on the sound installer, not on the bytes it is changing.
  Bytes Damaged() const {
    Bytes installer = sound().installer;
    row().damage(sound(), &installer);
    return installer;
  }
};

// The dialogue window's rows in capture number n.
std::vector<std::string> WindowRows(const InstallRig& m, int n) {
  char name[16];
  std::snprintf(name, sizeof name, "/%04d.scr", n);
  Bytes scr = ReadFile(m.config.screensDir + name);
  std::vector<std::string> rows;
  // A capture of any other size gives no rows, so callers check the count before indexing.
  if (scr.size() != 4004) return rows;
  for (int r = 1; r <= 15; ++r) {
    std::string row;
    // A cell is two bytes, the character first, with 80 cells to a screen row. Window row 1 starts
    // at ((5 + 1 - 1) * 80 + 16 - 1) * 2 = 830; the last cell read, row 15 at column 65, is at
    // 3168.
    for (int col = 16; col <= 65; ++col) row += static_cast<char>(scr[((5 + r - 1) * 80 + col - 1) * 2]);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

// Written as WindowRows returns rows: the left indent stays, trailing blanks are gone and a blank
// row is an empty string.
const std::vector<std::string> kDamageWarning = {"", "", "  WARNING !", "", "  The installation file is damaged, so some",
                                                 "  installed files may be wrong.", "",
                                                 "  Press Enter or ESC to finish installation."};

TEST_P(DamagedChecksums, TheInstallerEndsOnTheDamageWarning) {
  const Row& row = this->row();
  SCOPED_TRACE(row.what);
  Bytes installer = Damaged();
  // Welcome, directory, confirmation; then the warning's key or the final
  // screen's Esc.
  InstallRig m = MakeInstallRig(installer, row.ends == Ends::kRefused ? "ENTER\n" : "ENTER\nENTER\nENTER\nESC\n");
  m.config.screensDir = m.dir + "/screens";
  int code = testing_support::RunInstaller(&m);
  EXPECT_EQ(code, row.ends == Ends::kInstalled ? 0 : 4);
  // The last key's prompt: the warning, or the final screen.
  std::vector<std::string> screen = WindowRows(m, row.ends == Ends::kRefused ? 1 : 4);
  // Fatal, because the next line takes eight rows and WindowRows may have returned none.
  ASSERT_EQ(screen.size(), 15u);
  std::vector<std::string> top(screen.begin(), screen.begin() + 8);
  if (row.ends == Ends::kInstalled)
    EXPECT_EQ(top[2].find("WARNING"), std::string::npos) << top[2];
  else
    EXPECT_EQ(top, kDamageWarning);
  if (row.ends == Ends::kRefused) {
    EXPECT_FALSE(Exists(m.c + "/VEXA"));
  }
  // Ending early on damage must still close every file and free all memory.
  EXPECT_EQ(m.host->files.OpenHandles(), 0);
  EXPECT_EQ(m.host->heap.Outstanding(), 0);
}

TEST_P(DamagedChecksums, VerifyNamesEachFaultAndExtractWritesWhatVerifies) {
  const Row& row = this->row();
  const Sound& sound = this->sound();
  SCOPED_TRACE(row.what);
  Bytes installer = Damaged();
  std::string dir = ScratchDir(), path = dir + "/INSTALL.EXE";
  WriteFile(path, installer);

  testing_support::ProcessResult verify = testing_support::Vexapack({"verify", path});
  EXPECT_EQ(verify.code, 1);
  std::vector<std::string> lines = Lines(verify.err);
  for (const auto& named : row.named) {
    std::string want = path + ": " + named(sound);
    // Searching backwards from position 0 can match just at the start of the line, so this is a
    // prefix test.
    bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; });
    EXPECT_TRUE(found) << want << "\nin:\n" << verify.err;
  }
  // Together with the prefix checks, the equal count catches faults reported beyond the row's
  // list, such as a second file blamed for one changed byte.
  EXPECT_EQ(lines.size(), row.named.size()) << verify.err;

  testing_support::ProcessResult plain = testing_support::Vexapack({"extract", path, "-C", dir + "/plain"});
  EXPECT_EQ(plain.code, 1);
  // Without --keep-going one fault keeps back the sound files as well; the folder itself may exist
  // if it is empty.
  EXPECT_FALSE(std::filesystem::exists(dir + "/plain") && !testing_support::Names(dir + "/plain").empty());
  testing_support::ProcessResult keepGoing = testing_support::Vexapack({"extract", "--keep-going", path, "-C", dir + "/out"});
  EXPECT_EQ(keepGoing.code, 1) << keepGoing.err;
  std::vector<std::string> written = std::filesystem::exists(dir + "/out") ? testing_support::Names(dir + "/out")
                                                                           : std::vector<std::string>{};
  EXPECT_EQ(written, row.extracted) << keepGoing.err;
  for (const std::string& name : written) {
    auto f = std::find_if(sound.payload.files.begin(), sound.payload.files.end(),
                          [&](const pack::PayloadFile& p) { return p.name == name; });
    EXPECT_EQ(ReadFile(dir + "/out/" + name), f->data) << name;
  }
  // Every file left out is named, unless it was never reached.
  for (const pack::PayloadFile& f : sound.payload.files) {
    bool left = std::find(written.begin(), written.end(), f.name) == written.end();
    // Once the errors say "not reached", missing names are accepted for the whole run.
    if (left && keepGoing.err.find("not reached") == std::string::npos) {
      EXPECT_NE(keepGoing.err.find(f.name), std::string::npos) << f.name << " not named:\n" << keepGoing.err;
    }
  }
}

// Range leaves out its end, so the parameters are valid indexes into the table, and a new row gets
// both tests by itself.
INSTANTIATE_TEST_SUITE_P(Table, DamagedChecksums, ::testing::Range(0, static_cast<int>(Rows().size())));

}  // namespace

namespace {

// Checksums change nothing for a sound installer, and the plain format
// installs as it always has: nothing is checked, so even a changed byte
// goes unnoticed.
TEST(Checksums, SoundAndPlainFormatInstallersInstallWithZero) {
  struct Case {
    bool checksums;
    bool changed;  // a byte of A.TXT flipped
  };
  for (Case c : {Case{true, false}, Case{false, false}, Case{false, true}}) {
    Sound s = MakeSound(c.checksums);
    Bytes installer = s.installer;
    // The same flip as the stored-data row, which ends with exit 4 when the installer has
    // checksums.
    if (c.changed) installer[Data(s, 0) + 1000] ^= 1;
    InstallRig m = MakeInstallRig(installer, "ENTER\nENTER\nENTER\nESC\n");
    EXPECT_EQ(testing_support::RunInstaller(&m), 0) << c.checksums << c.changed;
    // A.TXT is file 0 and arrives with its flipped byte, so the changed case compares from file 1
    // on.
    for (size_t i = c.changed ? 1 : 0; i < s.payload.files.size(); ++i)
      EXPECT_EQ(ReadFile(m.c + "/VEXA/" + s.payload.files[i].name), s.payload.files[i].data) << c.checksums;
  }
}

}  // namespace
