/*
 * Runs tables of names through the DOS name rules. Cutting shortens an overlong name, the strict
 * check refuses it and names the fault, and the device lookup, which the strict check ends with,
 * judges a bare base name. Lengths are passed explicitly from a std::string, and the output
 * buffers have room for kDosNameMax characters and the terminator.
 */
#include "format/dos_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The form DOS gives a name it is handed: cut to 8.3 and upper-cased.
TEST(DosName, CutAsDosCutsIt) {
  // LongFileName.html meets both limits: what follows the eighth character of the base and the
  // third of the extension is dropped. The dot is written only along with the first extension
  // character, so "a." gives A alone.
  struct Case {
    const char* name;
    const char* cut;  // null: no DOS name
  } cases[] = {
      {"readme.txt", "README.TXT"},        {"LongFileName.html", "LONGFILE.HTM"},
      {"a", "A"},                          {"a.", "A"},
      {"my file.t x", "MY FILE.T X"},      {"\x81" "B.C", "\x81" "B.C"},
      {".profile", nullptr},               {"a.b.c", nullptr},
      {"", nullptr},                       {"a*b", nullptr},
      {"a\x1f", nullptr},                  {"x|y", nullptr},
  };
  for (const Case& c : cases) {
    char out[kDosNameMax + 1];
    std::string name = c.name;
    int16_t n = CutDosName(name.data(), static_cast<uint16_t>(name.size()), out);
    // A refused name can leave out partly written and unterminated, so only the return value is
    // checked.
    if (!c.cut) {
      EXPECT_EQ(n, -1) << name;
    } else {
      EXPECT_EQ(n, static_cast<int16_t>(std::string(c.cut).size())) << name;
      EXPECT_STREQ(out, c.cut) << name;
    }
  }
}

// A name that must already be 8.3: never cut, the first fault named.
TEST(DosName, CheckedAsItStands) {
  // A*.B.C has two faults and must report kNotShaped, because the dots are judged before the
  // characters. The row of brackets and signs fills out to its last byte: 8 + 1 + 3 characters and
  // the terminator.
  struct Case {
    const char* name;
    bool emptyExtension;
    DosNameFault fault;
    const char* upper;
  } cases[] = {
      {"setup.exe", false, DosNameFault::kOk, "SETUP.EXE"},
      {"A1!#$%&'", false, DosNameFault::kOk, "A1!#$%&'"},
      {"()-@^_`{.}~", false, DosNameFault::kOk, "()-@^_`{.}~"},
      {"NAME", false, DosNameFault::kOk, "NAME"},
      {"NAME.", false, DosNameFault::kNotShaped, nullptr},
      {"NAME.", true, DosNameFault::kOk, "NAME."},
      {"NINECHARS", false, DosNameFault::kNotShaped, nullptr},
      {"A.TEXT", false, DosNameFault::kNotShaped, nullptr},
      {"A*.B.C", false, DosNameFault::kNotShaped, nullptr},
      {".A", false, DosNameFault::kNotShaped, nullptr},
      {"", false, DosNameFault::kNotShaped, nullptr},
      {"MY FILE", false, DosNameFault::kBadChar, nullptr},
      {"A+B", false, DosNameFault::kBadChar, nullptr},
      {"\xe9t\xe9", false, DosNameFault::kBadChar, nullptr},
      {"con", false, DosNameFault::kDevice, nullptr},
      {"Lpt1.txt", false, DosNameFault::kDevice, nullptr},
      {"clock$", false, DosNameFault::kDevice, nullptr},
      {"COM5", false, DosNameFault::kDevice, nullptr},
      {"CONS", false, DosNameFault::kOk, "CONS"},
  };
  for (const Case& c : cases) {
    char out[kDosNameMax + 1];
    std::string name = c.name;
    EXPECT_EQ(CheckDosName(name.data(), static_cast<uint16_t>(name.size()), out, c.emptyExtension), c.fault)
        << name;
    // A row with a fault has no text to compare, since the shape check returns before out is
    // written at all.
    if (c.upper) {
      EXPECT_STREQ(out, c.upper) << name;
    }
  }
}

TEST(DosName, DeviceNames) {
  // The whole base must match the whole pattern: COM10 still has a character left after COM#, and
  // NU ends before NUL does. Trailing blanks are dropped first, so "CONS " is judged as CONS and
  // stays an ordinary name.
  struct Case {
    const char* base;
    bool device;
  } cases[] = {
      {"CON", true},    {"con", true},   {"Prn", true},    {"AUX", true},   {"NUL", true},
      {"CLOCK$", true}, {"clock$", true}, {"COM1", true},  {"COM9", true},  {"lpt1", true},
      {"LPT9", true},   {"COM0", false},  {"LPT0", false}, {"COM", false},  {"COM10", false},
      {"COMA", false},  {"CONS", false},  {"NU", false},   {"CLOCK", false}, {"", false},
      {"CON ", true},   {"nul   ", true}, {"COM1 ", true}, {"CONS ", false},
  };
  for (const Case& c : cases) {
    std::string base = c.base;
    EXPECT_EQ(IsDosDeviceName(base.data(), static_cast<uint16_t>(base.size())), c.device) << base;
  }
}

}  // namespace
