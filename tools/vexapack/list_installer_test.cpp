// vexapack list on a known installer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "format/payload_format.h"
#include "pack/mz_header.h"
#include "tools/vexapack/list_installer.h"
#include "tests/stream_capture.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

// The installer exe written as INSTALL.EXE in a fresh folder; its path.
std::string Written(const pack::Bytes& exe) {
  std::string path = testing_support::ScratchDir() + "/INSTALL.EXE";
  testing_support::WriteFile(path, exe);
  return path;
}

// The whole of stdout is compared as one string, so a change to any width, wording or order in the
// listing shows up here. One stored and one compressed file cover both packings, and without
// checksums the heading ends at Time.
TEST(ListInstaller, ShowsTheHeaderAndOneRowPerFile) {
  pack::Payload p;
  p.requiredKb = 640;
  p.defaultDir = "C:\\VEXA";
  pack::PayloadFile f;
  f.name = "README.TXT";
  f.data = testing_support::Pattern(1000, 1);
  // A DOS time holds hours, minutes and two-second steps in 5, 6 and 5 bits: 0x5667 splits into
  // 10, 51 and 7, and 7 steps are 14 seconds.
  f.time = 0x5667;  // 10:51:14
  f.date = 0x1D17;  // 23 August 1994
  p.files.push_back(f);
  // push_back has copied f, so the same object serves for the second file; each field that is to
  // differ has to be set again.
  f.name = "MANUAL.TXT";
  f.data = testing_support::Text(40000, 2);
  f.compress = true;
  f.time = 0;
  // A DOS date counts years from 1980 above the month and the day, so month 1 and day 1 with no
  // year bits is 1980-01-01, and the zero time is midnight.
  f.date = (1 << 5) | 1;
  p.files.push_back(f);
  pack::Layout layout;
  pack::Bytes exe = testing_support::Installer(p, &layout);
  std::string path = Written(exe);

  // The second file is the last one, so its data runs up to the terminator and the difference of
  // the two offsets is its packed size.
  size_t packed = layout.terminatorOffset - layout.dataOffsets[1];
  // The bound also keeps the unsigned 40000 - packed from wrapping. With 15000 packed bytes the
  // row below would show (25000 * 100 + 20000) / 40000 = 63%.
  ASSERT_LT(packed, 20000u);
  char row[128];
  // The ratio is the space saved, as archivers show it.
  std::snprintf(row, sizeof row, "MANUAL.TXT      40000  compressed %8zu  %4zu%%  1980-01-01 00:00:00\n", packed,
                ((40000 - packed) * 100 + 20000) / 40000);
  // The end of the MZ header moves with the payload's size, so it is worked out from the exe:
  // everything but the last 32 bytes counts as header.
  std::string expected = "Payload at offset 66, MZ header to " + std::to_string(exe.size() - 32) +
                         " (1 relocation)\n"
                         "Magic words:       0x1959 0x6431\n"
                         "Required space:    640K\n"
                         "Default directory: C:\\VEXA\n"
                         "\n"
                         "Name             Size  Packing     Payload  Ratio  Date       Time\n"
                         "README.TXT       1000  stored         1000     0%  1994-08-23 10:51:14\n" +
                         std::string(row) + "2 files, 41000 bytes, " + std::to_string(1000 + packed) +
                         " bytes in the payload, no checksums\n";
  testing_support::ProcessResult r = testing_support::Vexapack({"list", path});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

TEST(ListInstaller, ShowsEachFilesCrcWhenTheInstallerCarriesChecksums) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "CHECK.TXT";
  // The nine digits are the customary check input for CRC-32, whose result is CBF43926, so the
  // expected figure does not rest on this project's own CRC code.
  f.data = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  f.time = 0x5667;
  f.date = 0x1D17;
  p.files.push_back(f);
  p.checksums = true;
  std::string path = Written(testing_support::Installer(p));
  testing_support::ProcessResult r = testing_support::Vexapack({"list", path});
  EXPECT_EQ(r.code, 0) << r.err;
  // Heading, row and totals are searched for as one run of text, so no other line may come between
  // them; the header's fields above are left out of the match.
  EXPECT_NE(r.out.find("Name             Size  Packing     Payload  Ratio  Date       Time      CRC-32\n"
                       "CHECK.TXT           9  stored            9     0%  1994-08-23 10:51:14  CBF43926\n"
                       "1 file, 9 bytes, 9 bytes in the payload, a CRC-32 for each file\n"),
            std::string::npos)
      << r.out;
}

// Rows of 8.3 names fit an 80-column terminal, whatever the file's size up
// to 8 digits and the packing; a folder path longer than a name widens the
// name column for every row alike.
TEST(ListInstaller, RowsOfShortNamesFitEightyColumnsAndFolderPathsWidenTheNameColumn) {
  pack::PayloadFile wide;
  // An 8.3 name at its full 12 characters. With it a row is 12+1+8+2+10+1+8+2+5+2+19+2+8 = 80
  // columns, counting the separators, the percent sign and the CRC, so one more blank in the
  // format breaks the limit.
  wide.name = "ABCDEFGH.TXT";
  wide.data = testing_support::Text(300000, 1);
  wide.compress = true;
  pack::PayloadFile folder;
  folder.folder = true;
  std::string path = "SOUND\\DRIVERS";
  // A folder record has no contents of its own: its data is the path, as plain bytes without a
  // closing backslash.
  folder.data.assign(path.begin(), path.end());
  pack::Payload plain, withFolder;
  plain.checksums = withFolder.checksums = true;
  plain.files = {wide};
  // The same file stands before and after the folder record. The first row keeps the bare name,
  // the second gets the folder in front: 14 + 12 = 26 characters, which is then the width of the
  // name column in all rows.
  withFolder.files = {wide, folder, wide};
  for (const pack::Payload* p : {&plain, &withFolder}) {
    testing_support::ProcessResult r = testing_support::Vexapack({"list", Written(testing_support::Installer(*p))});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    // Where the header puts its columns, and where each file row has them.
    std::set<size_t> packing, crc;
    for (std::string line; std::getline(lines, line);) {
      // Only the plain listing is held to 80 columns; the folder's path makes the other one's rows
      // 14 columns wider.
      if (p == &plain) {
        EXPECT_LE(line.size(), 80u) << line;
      }
      if (line.rfind("Name ", 0) == 0 || line.find("ABCDEFGH.TXT") != std::string::npos) {
        // The heading begins with N and the file rows with A or S, so the first letter tells which
        // word to look for. A word that is missing adds npos to the set, which then differs from
        // the real column.
        packing.insert(line.find(line[0] == 'N' ? "Packing" : "compressed"));
        // The hex figure is the CRC-32 of the generated 300000 bytes and has to change along with
        // the text generator or its arguments.
        crc.insert(line.find(line[0] == 'N' ? "CRC-32" : "5C803DCC"));
      }
    }
    // The header and the file rows stay in line.
    EXPECT_EQ(packing.size(), 1u) << r.out;
    EXPECT_EQ(crc.size(), 1u) << r.out;
    if (p == &withFolder) {
      EXPECT_NE(r.out.find("\nSOUND\\DRIVERS\\       "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("\nSOUND\\DRIVERS\\ABCDEFGH.TXT   300000  compressed"), std::string::npos) << r.out;
    }
  }
}

// The listing of a walk with files of 10 digits and a set whose volumes
// hold as many: the header's columns and the rows' stay in line, and the
// set's line names its further volumes.
TEST(ListInstaller, ColumnsStayInLineForAnySizeAndTheSetNamesItsFurtherVolumes) {
  // The walk is filled in by hand and given straight to WriteListing, so figures of 10 digits need
  // no files of that size.
  vexapack::Walked w;
  w.announced = true;
  vexapack::WalkedFile big, small;
  big.name = "BIG.DAT";
  // The largest int32_t, 10 digits long, widens the size and payload columns past their least
  // width of 8.
  big.size = 2147483647;
  big.dataBytes = 2147483647;
  big.kind = kKindStored;
  small.name = "SMALL.TXT";
  small.size = 4000;
  small.dataBytes = 1500;
  small.kind = kKindLzw;
  // Only the small file has a table CRC. Its value is not set and shows as 00000000, while the big
  // file's row shows dashes.
  small.haveTableCrc = true;
  w.files = {big, small};
  w.isSet = true;
  w.setBaseName = "INSTALL";
  w.setDisks = 3;
  for (uint16_t n = 1; n <= 3; ++n) {
    vexapack::WalkedVolume v;
    v.number = v.disk = n;
    // Volume 2 has 10 digits against a least width of 9, so the short figures of the other volumes
    // must be padded further to stay in line.
    v.bytes = n == 2 ? 2147483627u : 1000u;
    v.file = n == 1 ? "INSTALL.EXE" : "INSTALL.00" + std::to_string(n);
    w.volumes.push_back(v);
  }
  // Three comes before two because resize can then only drop the last volume; growing the list
  // would add volumes that were never filled in.
  for (uint16_t volumes : {3, 2}) {
    w.setVolumes = volumes;
    w.volumes.resize(volumes);
    std::string listing = testing_support::Captured(
        [&](std::FILE* out) { EXPECT_EQ(vexapack::WriteListing("INSTALL.EXE", w, out, stderr), 0); });
    EXPECT_NE(listing.find(volumes == 3 ? ", further volumes INSTALL.002 to INSTALL.003\n"
                                        : ", further volume INSTALL.002\n"),
              std::string::npos)
        << listing;
    // Where each column ends in the heading and in every row of its kind.
    std::set<size_t> sizeEnds, packings, payloadEnds, crcs, volumeEnds;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Name ", 0) == 0) {
        // Right-aligned columns are compared by where they end and left-aligned ones by where they
        // start.
        sizeEnds.insert(line.find("Size") + 4);
        packings.insert(line.find("Packing"));
        payloadEnds.insert(line.find("Payload") + 7);
        crcs.insert(line.find("CRC-32"));
      } else if (line.find(".DAT ") != std::string::npos || line.find(".TXT ") != std::string::npos) {
        bool stored = line.find("stored") != std::string::npos;
        size_t packing = line.find(stored ? "stored" : "compressed");
        packings.insert(packing);
        // Two blanks part the size from the packing word, so the size ends two places before it.
        sizeEnds.insert(packing - 2);
        // The packing column is 10 wide, the length of "compressed", so the first character after
        // it that is not blank starts the payload figure; adding the figure's length gives its
        // end.
        payloadEnds.insert(line.find_first_not_of(' ', packing + 10) +
                           std::string(stored ? "2147483647" : "1500").size());
        crcs.insert(line.find(stored ? "--------" : "00000000"));
      } else if (line.rfind("  volume ", 0) == 0) {
        volumeEnds.insert(line.find(" payload bytes"));
      }
    }
    // A set with one value means that the heading and the rows agree; a row out of line or a
    // search that fails adds a second value.
    EXPECT_EQ(sizeEnds.size(), 1u) << listing;
    EXPECT_EQ(packings.size(), 1u) << listing;
    EXPECT_EQ(payloadEnds.size(), 1u) << listing;
    EXPECT_EQ(crcs.size(), 1u) << listing;
    EXPECT_EQ(volumeEnds.size(), 1u) << listing;
  }
}

TEST(ListInstaller, ADamagedInstallerListsWhatCameBeforeTheDamage) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "A.TXT";
  f.data = testing_support::Text(100, 1);
  p.files.push_back(f);
  f.name = "B.TXT";
  p.files.push_back(f);
  // The layout's offsets count from the start of the payload, so the place to overwrite in the exe
  // is found by adding the payload's own offset to them. B.TXT's record then claims 90000 bytes
  // where the file holds far fewer.
  pack::Layout layout;
  pack::Bytes exe = testing_support::Installer(p, &layout);
  // The stub's payload starts at 66.
  PutLe32(&exe[66 + layout.recordOffsets[1] + kRecordSizeField], 90000);
  std::string path = Written(exe);
  testing_support::ProcessResult r = testing_support::Vexapack({"list", path});
  EXPECT_EQ(r.code, 1);
  // The walk stops at the second record, so the first file's row is still on stdout and the fault
  // goes to stderr.
  EXPECT_NE(r.out.find("A.TXT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("B.TXT"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(path + ": offset "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the data of B.TXT (90000 bytes) is cut short"), std::string::npos) << r.err;
}

TEST(ListInstaller, OneFileIsOneFileAndALargerPackedFileSavesLessThanNothing) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "NOISE.BIN";
  f.data = testing_support::Pattern(3000, 5);
  f.compress = true;
  p.files.push_back(f);
  pack::Layout layout;
  pack::Bytes exe = testing_support::Installer(p, &layout);
  std::string path = Written(exe);
  size_t packed = layout.terminatorOffset - layout.dataOffsets[0];
  testing_support::ProcessResult r = testing_support::Vexapack({"list", path});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\n1 file, 3000 bytes, "), std::string::npos) << r.out;
  ASSERT_GT(packed, 3000u);  // noise grows under LZW
  // The same rounding as the listing's, with the sign put on afterwards: 4000 packed bytes give
  // -(100000 + 1500) / 3000 = -33. The cast comes before the minus, as packed is unsigned.
  long saved = -static_cast<long>(((packed - 3000) * 100 + 1500) / 3000);
  EXPECT_NE(r.out.find(" " + std::to_string(saved) + "%  "), std::string::npos) << r.out;
}

TEST(ListInstaller, AProgramWithoutPayloadIsNamedSo) {
  std::string dir = testing_support::ScratchDir();
  // A plain program, and one whose header has room but other words.
  pack::Bytes roomy = testing_support::StubExe(0, 28);
  // The 480 zeros after the first 32 bytes make a header of 512 bytes, which is 32 paragraphs of
  // 16. The size fields below are set after the insertion because they are taken from the new
  // length.
  roomy.insert(roomy.begin() + 32, 480, 0);
  roomy[8] = 32;  // header paragraphs
  // Bytes 2 and 4 of an MZ header start its count of bytes in the last 512-byte page and its count
  // of pages, the latter rounded up. A length of 544 would give 32 and 2. Only the low bytes are
  // written, so both values have to stay under 256.
  roomy[2] = static_cast<uint8_t>(roomy.size() % 512);
  roomy[4] = static_cast<uint8_t>((roomy.size() + 511) / 512);
  testing_support::WriteFile(dir + "/PLAIN.EXE", testing_support::StubExe());
  testing_support::WriteFile(dir + "/ROOMY.EXE", roomy);
  for (const char* name : {"PLAIN.EXE", "ROOMY.EXE"})
    for (const char* command : {"list", "verify", "extract"}) {
      std::string path = dir + "/" + name;
      std::vector<std::string> args = {command, path};
      // Without -C extract would write into the current folder.
      if (std::string(command) == "extract") args.insert(args.end(), {"-C", dir});
      testing_support::ProcessResult r = testing_support::Vexapack(args);
      EXPECT_EQ(r.code, 1) << command << " " << name;
      // rfind with position 0 matches only at the start, so the line has to begin with the
      // installer's path.
      EXPECT_EQ(r.err.rfind(path + ": offset ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find("no installer payload"), std::string::npos) << command << " " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
