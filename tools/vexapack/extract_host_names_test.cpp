// vexapack extract and the names a host must not be given: a DOS device's
// name (CON, NUL, AUX, PRN, COM1, LPT1, with any extension, as a file or a
// folder), which Windows opens as the device, and two names that differ
// only by case, which a case-insensitive file system makes one file. Each
// is refused with a line that names it and nothing is extracted, on every
// host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

struct Case {
  const char* what;
  std::vector<pack::PayloadFile> records;
  const char* says;
};

pack::PayloadFile File(const std::string& name) {
  pack::PayloadFile f;
  f.name = name;
  f.data = testing_support::Text(50, 1);
  return f;
}

TEST(ExtractHostNames, DeviceNamesAndNamesThatDifferByCaseAreRefused) {
  const Case cases[] = {
      {"a device", {File("GOOD.TXT"), File("CON")}, "\"CON\" is not an upper-case DOS 8.3 name"},
      {"a device with an extension", {File("NUL.TXT")}, "\"NUL.TXT\" is not an upper-case DOS 8.3 name"},
      {"a numbered device", {File("COM1.DAT")}, "\"COM1.DAT\" is not an upper-case DOS 8.3 name"},
      {"a printer", {File("LPT1")}, "\"LPT1\" is not an upper-case DOS 8.3 name"},
      {"a device as a folder", {testing_support::FolderRecord("AUX"), File("A.TXT")}, "AUX"},
      {"names that differ by case", {File("README.TXT"), File("readme.txt")},
       "\"readme.txt\" is not an upper-case DOS 8.3 name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pack::Payload p;
    p.files = c.records;
    std::string dir = testing_support::ScratchDir();
    testing_support::WriteFile(dir + "/INSTALL.EXE", testing_support::Installer(p));
    std::filesystem::create_directories(std::filesystem::u8path(dir + "/out"));
    testing_support::ProcessResult r = testing_support::Vexapack({"extract", dir + "/INSTALL.EXE", "-C", dir + "/out"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing extracted"), std::string::npos) << r.err;
    EXPECT_TRUE(testing_support::Names(dir + "/out").empty());
    EXPECT_TRUE(testing_support::Names(dir).size() == 2u) << "nothing beside the installer and out/";
  }
}

}  // namespace
