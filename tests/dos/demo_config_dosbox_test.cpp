// The demo's configuration program (examples/config/) in DOSBox, started as
// vexarun --dosbox starts any DOS program: the keys choose and change the
// settings, Enter saves them in VEXA.INI in the current directory, Esc
// leaves without writing anything.
#include <gtest/gtest.h>

#include <string>

#include "tests/dos/dos_engines.h"
#include "tests/file_bytes.h"

namespace {

using namespace dos_engines;

std::string Shipped() {
  Bytes ini = testing_support::ReadFile(std::string(VEXA_SOURCE_DIR) + "/examples/demo/VEXA.INI");
  return std::string(ini.begin(), ini.end());
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DemoConfigDosbox, SavesTheChosenSettingsInVexaIniOrNothingOnEsc) {
  if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed (apt-get install dosbox)";
  Bytes program = testing_support::ReadFile(std::string(VEXA_BUILD_DIR) + "/demo/CONFIG.EXE");
  ASSERT_FALSE(program.empty());
  std::string shipped = Shipped();
  ASSERT_FALSE(shipped.empty());
  struct Case {
    const char* keys;
    std::string ini;  // empty: no VEXA.INI written
  } cases[] = {
      // The values it starts with are the product's own: the file as shipped.
      {"ENTER\nENTER\n", shipped},
      // Left wraps to the last value, Space and Right step on, Up wraps to
      // the last setting.
      {"RIGHT RIGHT\nDOWN LEFT\nDOWN DOWN DOWN SPACE\nUP UP UP UP UP RIGHT\nENTER\nENTER\n",
       Replaced(Replaced(Replaced(Replaced(shipped, "Port=220", "Port=260"), "Interrupt=5\r", "Interrupt=10\r"),
                         "\nPort=330", "\nPort=300"),
                "WaveTable=Yes", "WaveTable=No")},
      {"RIGHT DOWN RIGHT\nESC\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Scene scene;
    scene.installer = program;
    scene.keys = c.keys;
    Outcome run = RunDosbox(scene);
    EXPECT_EQ(run.code, 0);
    std::string path = run.c + "/VEXA.INI";
    if (c.ini.empty()) {
      EXPECT_FALSE(testing_support::Exists(path));
      continue;
    }
    Bytes written = testing_support::ReadFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), c.ini);
    // The saved screen, taken as the last Enter is typed, says where the
    // settings are.
    ASSERT_GE(run.screens.size(), 2u);
    const std::string& saved = run.screens[run.screens.size() - 2];
    EXPECT_NE(CaptureRow(saved, 8).find("The settings are saved in VEXA.INI"), std::string::npos)
        << CaptureRow(saved, 8);
  }
}

}  // namespace
