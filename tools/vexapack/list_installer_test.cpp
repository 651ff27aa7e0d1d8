// vexapack list on a known installer.
#include <gtest/gtest.h>

#include "pack/mz_header.h"
#include "tests/test_machine.h"
#include "tools/vexapack/tool_process_test.h"

namespace {

TEST(ListInstaller, ShowsTheHeaderAndOneRowPerFile) {
  pack::Payload p;
  p.requiredKb = 640;
  p.defaultDir = "C:\\VEXA";
  pack::PayloadFile f;
  f.name = "README.TXT";
  f.data = testing_support::Pattern(1000, 1);
  f.time = 0x5667;  // 10:51:14
  f.date = 0x1D17;  // 23 August 1994
  p.files.push_back(f);
  f.name = "MANUAL.TXT";
  f.data = testing_support::Text(40000, 2);
  f.compress = true;
  f.time = 0;
  f.date = (1 << 5) | 1;
  p.files.push_back(f);
  pack::Layout layout;
  pack::Bytes exe;
  std::string error;
  ASSERT_TRUE(pack::WidenMzHeader(testing_support::StubExe(), pack::EncodePayload(p, &layout), &exe, &error));
  std::string path = testing_support::ScratchDir() + "/INSTALL.EXE";
  testing_support::WriteFile(path, exe);

  size_t packed = layout.terminatorOffset - layout.dataOffsets[1];
  ASSERT_LT(packed, 20000u);
  char row[128];
  std::snprintf(row, sizeof row, "MANUAL.TXT       40000  compressed  %9zu  %4zu%%  1980-01-01 00:00:00\n", packed,
                (packed * 100 + 20000) / 40000);
  std::string expected = "Payload at offset 66, MZ header to " + std::to_string(exe.size() - 32) +
                         " (1 relocations)\n"
                         "Magic words:       0x1959 0x6431\n"
                         "Required space:    640K\n"
                         "Default directory: C:\\VEXA\n"
                         "\n"
                         "Name              Size  Packing       Payload  Ratio  Date        Time\n"
                         "README.TXT        1000  stored           1000   100%  1994-08-23 10:51:14\n" +
                         std::string(row) + "2 files, 41000 bytes, " + std::to_string(1000 + packed) +
                         " bytes in the payload, no checksums\n";
  tool_process::Result r = tool_process::Vexapack({"list", path});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

TEST(ListInstaller, ShowsEachFilesCrcWhenTheInstallerCarriesChecksums) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "CHECK.TXT";
  f.data = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  f.time = 0x5667;
  f.date = 0x1D17;
  p.files.push_back(f);
  p.checksums = true;
  std::string path = testing_support::ScratchDir() + "/INSTALL.EXE";
  testing_support::WriteFile(path, testing_support::Installer(p));
  tool_process::Result r = tool_process::Vexapack({"list", path});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Name              Size  Packing       Payload  Ratio  Date        Time      CRC-32\n"
                       "CHECK.TXT            9  stored              9   100%  1994-08-23 10:51:14  CBF43926\n"
                       "1 files, 9 bytes, 9 bytes in the payload, a CRC-32 for each file\n"),
            std::string::npos)
      << r.out;
}

TEST(ListInstaller, ADamagedInstallerListsWhatCameBeforeTheDamage) {
  pack::Payload p;
  pack::PayloadFile f;
  f.name = "A.TXT";
  f.data = testing_support::Text(100, 1);
  p.files.push_back(f);
  f.name = "B.TXT";
  f.haveSize = true;
  f.size = 90000;
  p.files.push_back(f);
  std::string path = testing_support::ScratchDir() + "/INSTALL.EXE";
  testing_support::WriteFile(path, testing_support::Installer(p));
  tool_process::Result r = tool_process::Vexapack({"list", path});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("A.TXT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("B.TXT"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(path + ": offset "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the data of B.TXT (90000 bytes) is cut short"), std::string::npos) << r.err;
}

}  // namespace
