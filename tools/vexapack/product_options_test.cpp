// Product texts from vexapack build to the screens of the host engine, and
// every refusal of a text that cannot fit.
#include <gtest/gtest.h>

#include <filesystem>

#include "host_common/os/os.h"
#include "platform/host/host_control.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;
using Rows = std::vector<std::string>;

// Holds the screen memory of a run, one string for each captured screen. A screen has 80 cells to
// a line and two bytes to a cell, the character first, so the accessors double each cell number
// and skip the second byte.
struct Screens {
  std::vector<std::string> captures;
  host::EndKind end = host::EndKind::kExit;  // how the run ended
  // Window row r (1-15) of capture n (1-based), trailing blanks cut.
  std::string Row(size_t n, int r) const {
    std::string s;
    // Window row r is screen line r + 4 counted from 0, and the columns count from 1. Row 3,
    // column 16 is therefore at ((3 + 4) * 80 + 15) * 2 = 1150. A capture that does not exist
    // makes at() throw, which fails the test.
    for (int col = 16; col <= 65; ++col) s += captures.at(n - 1)[((r + 4) * 80 + col - 1) * 2];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Rows first on of capture n, up to the last that is not blank.
  Rows Text(size_t n, int first = 3) const {
    // Blank rows between texts stay in the list as empty strings, and only those at the end are
    // cut. Expected rows must spell out the former and leave out the latter.
    Rows rows;
    for (int r = first; r <= 15; ++r) rows.push_back(Row(n, r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // The blanks on both sides are kept, so a comparison with Centred checks the place of the title
  // as well as its words.
  std::string TitleBar(size_t n) const {
    std::string s;
    for (int col = 1; col <= 80; ++col) s += captures.at(n - 1)[(col - 1) * 2];
    return s;
  }
};

struct Built {
  std::string dir, installer;
};

// An installer of two files made by vexapack with the product options.
Built Build(const std::vector<std::string>& options, Result* r) {
  // The result of vexapack is handed back unchecked, because the refusal tests build through here
  // too and expect it to fail. installer names the output path whether or not a file was made
  // there.
  Built b;
  b.dir = testing_support::ScratchDir();
  // StubWithTexts gives a stub that carries a product texts block, which the product options need;
  // StubExe, used further down, gives one without.
  testing_support::WriteFile(b.dir + "/STUB.EXE", testing_support::StubWithTexts());
  testing_support::WriteFile(b.dir + "/README.TXT", testing_support::Text(100, 1));
  // Host stand-ins for DOS programs ("MZ" and a script), so that the exit
  // code tells which program was started.
  std::string config = "MZ#!/bin/sh\nexit 42\n", setup = "MZ#!/bin/sh\nexit 43\n";
  testing_support::WriteFile(b.dir + "/CONFIG.EXE", Bytes(config.begin(), config.end()));
  testing_support::WriteFile(b.dir + "/SETUP.EXE", Bytes(setup.begin(), setup.end()));
  b.installer = b.dir + "/INSTALL.EXE";
  std::vector<std::string> args = {"build", "-o", b.installer, "--stub", b.dir + "/STUB.EXE"};
  for (const std::string& o : options) args.push_back(o);
  args.push_back(b.dir + "/README.TXT");
  args.push_back(b.dir + "/CONFIG.EXE");
  args.push_back(b.dir + "/SETUP.EXE");
  *r = Vexapack(args);
  return b;
}

Screens RunHost(const Built& b, const std::string& keys, int* code) {
  // keys is the script of key presses, one name to a line, which the installer consumes as it asks
  // for input.
  testing_support::InstallRig m =
      testing_support::MakeInstallRig(testing_support::ReadFile(b.installer), keys);
  m.config.screensDir = m.dir + "/screens";
  // Without this the configuration program would not be run on the host, and its exit code of 42
  // or 43 could not come back through code.
  m.config.runHostPrograms = true;
  *code = testing_support::RunInstaller(&m);
  Screens s;
  // Captures are numbered from 0001 without gaps, so the first number with no file ends the list.
  // captures[0] is then screen 1, which is why the accessors subtract 1.
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.scr", n);
    if (!testing_support::Exists(m.config.screensDir + name)) break;
    Bytes bytes = testing_support::ReadFile(m.config.screensDir + name);
    // Building the string from two iterators keeps its zero bytes; a C string would end at the
    // first one.
    s.captures.emplace_back(bytes.begin(), bytes.end());
  }
  s.end = m.host->end;
  return s;
}

// The file name is the same each time, and callers hold several notices at once, so this relies on
// ScratchDir giving a new folder at each call.
std::string WriteNotice(const std::string& text) {
  std::string path = testing_support::ScratchDir() + "/NOTICE.TXT";
  testing_support::WriteFile(path, Bytes(text.begin(), text.end()));
  return path;
}

// An odd remainder puts the extra blank on the right: a title of 39 characters leaves 41, 20
// before it and 21 behind. text must not be longer than 80, or the unsigned subtraction wraps
// round.
std::string Centred(const std::string& text) {
  size_t left = (80 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(80 - left - text.size(), ' ');
}

// An empty welcome, directory or final means that the case does not compare that screen, not that
// the screen should be blank. A code of 0 stands for a run that ends without starting a program.
struct TextsCase {
  const char* what;
  std::vector<std::string> options;
  std::string title;  // the title bar's text
  Rows welcome, directory, final;
  int code;  // the exit code after Enter on the final screen: 42 CONFIG.EXE, 43 SETUP.EXE
  int welcomeRow = 3;  // the window row of the welcome sentence; 2 when the texts take every row
};

// The empty first row is the gap between the prompt and whatever text stands above it.
const Rows kPrompt = {"", "  Press Enter to continue installation or press", "  ESC to abort installation."};

Rows Join(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sets the sentence and the notice of a case into the fixed rows of the welcome screen. A sentence
// of 1 row and a notice of 4 give 1 + 3 + 4 + 3 = 11 rows.
Rows Welcome(const Rows& sentence, const Rows& notice) {
  Rows rows = Join(sentence, {"  Please follow installation steps to install", "  the software properly.", ""});
  return Join(Join(rows, notice), kPrompt);
}

// The paragraph from window row 3, the field on row 8, the prompt five
// rows below the paragraph.
Rows Directory(const Rows& paragraph) {
  // The first loop fills up to five rows, so the field lands on row 8 whatever the paragraph's
  // length. The second keeps the prompt moving with the paragraph: 3 rows put it on row 11, 4 rows
  // on row 12.
  Rows rows = paragraph;
  while (rows.size() < 5) rows.push_back("");
  rows.push_back("  C:\\VEXA");
  while (rows.size() < paragraph.size() + 5) rows.push_back("");
  return Join(rows, {"  Press Enter to continue installation or press", "  ESC to abort installation."});
}

Rows Final(const Rows& installed, const Rows& start) {
  // No start text means that no configuration program is offered, and then the prompt is a
  // different one as well.
  if (start.empty()) return Join(Join(installed, {""}), {"  Press Enter or ESC to finish installation."});
  return Join(Join(Join(installed, {""}), start),
              {"", "  Press Enter to continue or ESC to skip", "  hardware configuration and finish installation."});
}

std::vector<TextsCase> Cases() {
  // The literal is split before "ber" because b and e are hex digits and would be read as part of
  // the \xBC escape. This notice has DOS line ends and a blank third line; the next one has bare
  // line feeds, so both kinds are covered.
  std::string four = WriteNotice("Zap is shareware: try it for 30 days.\r\nRegister for \xC3\xBC" "ber-zap levels.\r\n\r\n"
                                 "Thanks for playing!\r\n");
  std::string two = WriteNotice("Free to copy.\nNo warranty.\n");
  return {
      {"short name without version", {"--product", "ZAP", "--product-version", ""},
       "ZAP Installation, (C) 1994 VEXA Project",
       Welcome({"  Welcome to ZAP installation program."},
               {"  ZAP is licensed software. It may be used and",
                "  copied only as its licence allows. Please read",
                "  the licence before you install ZAP or pass a",
                "  copy of it on to anyone else."}),
       Directory({"  Please edit the directory, where you wish to",
                  "  install ZAP. If the directory doesn't exist, it",
                  "  will be created by the installation program."}),
       Final({"  ZAP is now installed in the specified", "  destination directory."},
             {"  The installation program will now start ZAP", "  hardware configuration utility."}),
       42},
      {"long name that wraps", {"--product", "Galactic Trade Routes Deluxe", "--notice", two},
       "Galactic Trade Routes Deluxe Installation, (C) 1994 VEXA Project",
       Welcome({"  Welcome to Galactic Trade Routes Deluxe 1.0", "  installation program."},
               {"  Free to copy.", "  No warranty."}),
       Directory({"  Please edit the directory, where you wish to",
                  "  install Galactic Trade Routes Deluxe. If the",
                  "  directory doesn't exist, it will be created by",
                  "  the installation program."}),
       Final({"  Galactic Trade Routes Deluxe is now installed", "  in the specified destination directory."},
             {"  The installation program will now start", "  Galactic Trade Routes Deluxe hardware",
              "  configuration utility."}),
       42},
      {"maker notice at its limit", {"--product", "ZAP", "--maker", ", (C) 1996 Acme Soft Co"},
       "ZAP Installation, (C) 1996 Acme Soft Co", {}, {}, {}, 42},
      {"notice of four lines in CP437, another program", {"--product", "Zap", "--notice", four,
                                                         "--config-program", "setup.exe"},
       "Zap Installation, (C) 1994 VEXA Project",
       Welcome({"  Welcome to Zap 1.0 installation program."},
               {"  Zap is shareware: try it for 30 days.", "  Register for \x81" "ber-zap levels.", "  ",
                "  Thanks for playing!"}),
       {}, {}, 43},
      // A name of 15 characters with the default notice: the welcome
      // screen starts one row higher.
      {"default notice, name and notice on every row", {"--product", "Super Adventure"},
       "Super Adventure Installation, (C) 1994 VEXA Project",
       Welcome({"  Welcome to Super Adventure 1.0 installation", "  program."},
               {"  Super Adventure 1.0 is licensed software. It", "  may be used and copied only as its licence",
                "  allows. Please read the licence before you", "  install Super Adventure or pass a copy of it on",
                "  to anyone else."}),
       {}, {}, 42, 2},
      {"no configuration program", {"--config-program", "none"},
       "VEXA Installation, (C) 1994 VEXA Project", {}, {},
       Final({"  VEXA is now installed in the specified", "  destination directory."}, {}), 0},
  };
}

TEST(ProductTexts, EachShowsOnTheHostEngineAsBuilt) {
  for (const TextsCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // A run that ends by starting the configuration program needs a host
    // engine that starts host programs (not the Windows build's).
    if (c.code != 0 && !os::StartsHostPrograms()) continue;
    Result r;
    Built b = Build(c.options, &r);
    // The run below needs the installer file, so a failed build ends the test here and prints what
    // vexapack said.
    ASSERT_EQ(r.code, 0) << r.err;
    int code;
    // The four ENTERs answer four screens one after the other. Of these, capture 1 is the welcome
    // screen, 2 the directory screen and 4 the final screen.
    Screens s = RunHost(b, "ENTER\nENTER\nENTER\nENTER\n", &code);
    EXPECT_EQ(code, c.code);
    // This has to be an ASSERT: the checks below pick captures by number, and a missing one would
    // throw.
    ASSERT_EQ(s.captures.size(), 5u);
    // The last capture is the cleared screen at the end.
    for (size_t n = 1; n <= 4; ++n) EXPECT_EQ(s.TitleBar(n), Centred(c.title)) << n;
    Rows welcome = c.welcome;
    // A blank notice line is written as two blanks in the case, the indent of the other rows, but
    // Row cuts trailing blanks and gives an empty string for it.
    for (std::string& row : welcome)
      if (row == "  ") row = "";
    if (!c.welcome.empty()) {
      EXPECT_EQ(s.Text(1, c.welcomeRow), welcome);
      // Text was read from row 2 on and would not show anything above it, so row 1 is checked by
      // itself to be blank.
      if (c.welcomeRow == 2) {
        EXPECT_EQ(s.Row(1, 1), "");
      }
    }
    if (!c.directory.empty()) {
      EXPECT_EQ(s.Text(2), c.directory);
    }
    if (!c.final.empty()) {
      EXPECT_EQ(s.Text(4), c.final);
    }
    // The exit code alone does not tell how the run ended, so the engine's own account is compared
    // as well: a case with a code must have ended by starting a program.
    EXPECT_EQ(s.end, c.code == 0 ? host::EndKind::kExit : host::EndKind::kProgramStarted);
  }
}

struct TextRefusal {
  const char* what;
  std::vector<std::string> options;
  std::string message;  // the whole line
};

TEST(ProductTexts, ATextThatCannotFitIsRefusedNamingTheOptionAndTheLimit) {
  // Each of these notices breaks one rule: a fifth line, a second line one character past 47, a
  // character that code page 437 lacks, and no line at all.
  std::string five = WriteNotice("1\n2\n3\n4\n5\n");
  std::string wide = WriteNotice("ok\n" + std::string(48, 'W') + "\n");
  std::string euro = WriteNotice("Price: 5 \xE2\x82\xAC\n");
  std::string empty = WriteNotice("");
  std::string folder = testing_support::ScratchDir();
  // 5000 bytes are past the 4096 that are read, so the message speaks of the file's size and not
  // of its single long line.
  std::string huge = WriteNotice(std::string(5000, 'x'));
  // Checks run in a fixed order, so some cases set more than the text at fault. The name of 47 W's
  // comes with an empty maker because 47 + 13 + the stub's 23 would break the title bar's limit
  // first. The directory case brings a short notice of its own so that the welcome screen passes
  // before the directory screen is measured.
  const TextRefusal refusals[] = {
      {"notice is a folder", {"--notice", folder}, "--notice " + folder + ": is not a regular file"},
      {"notice is a device", {"--notice", "/dev/zero"}, "--notice /dev/zero: is not a regular file"},
      {"notice too large to read", {"--notice", huge}, "--notice " + huge + ": is 5000 bytes; a notice has at most 4096"},
      {"title bar", {"--product", std::string(43, 'N'), "--maker", std::string(21, 'M')},
       "--product: the title bar's text (the product, \" Installation\" and the --maker notice) is 79 characters; "
       "the title bar holds at most 78"},
      {"name too long", {"--product", std::string(48, 'N')},
       "--product '" + std::string(48, 'N') + "': is 48 characters; it holds at most 47"},
      {"empty name", {"--product", ""}, "--product '': must not be empty"},
      {"maker too long", {"--maker", std::string(24, 'M')},
       "--maker '" + std::string(24, 'M') + "': is 24 characters; it holds at most 21 (the ', ' that joins it to the "
       "title takes 2)"},
      {"version too long", {"--product-version", "1.0.0.0.0.0.0.0.0"},
       "--product-version '1.0.0.0.0.0.0.0.0': is 17 characters; it holds at most 15"},
      {"outside CP437", {"--product", "Caf\xE2\x82\xAC"},
       "--product 'Caf\xE2\x82\xAC': holds the character '\xE2\x82\xAC', which is not in code page 437"},
      {"control character", {"--maker", "a\tb"},
       "--maker 'a\\x09b': holds the character code 9, which is not in code page 437"},
      {"five notice lines", {"--notice", five}, "--notice " + five + ": has 5 lines; a notice has 1 to 4"},
      {"empty notice", {"--notice", empty}, "--notice " + empty + ": has 0 lines; a notice has 1 to 4"},
      {"notice line too wide", {"--notice", wide},
       "--notice " + wide + ": line 2 is 48 characters; a notice line holds at most 47"},
      {"notice outside CP437", {"--notice", euro},
       "--notice " + euro + ": line 1 holds the character '\xE2\x82\xAC', which is not in code page 437"},
      {"default notice with a long name", {"--product", "Galactic Trade Routes Deluxe Edition"},
       "--product: the welcome sentence (2 lines) and the notice (6 lines) take 8 lines; the welcome screen holds "
       "at most 7 (a shorter name or --notice FILE)"},
      {"directory screen", {"--product", "A " + std::string(37, 'B'), "--notice", WriteNotice("x\n")},
       "--product: the directory screen's text takes 5 lines with this name; it holds at most 4"},
      {"word longer than a line", {"--product", std::string(47, 'W'), "--maker", "", "--notice", WriteNotice("x\n")},
       "--product: the word '" + std::string(47, 'W') + "' is 47 characters, and the sentence puts '.' behind it; a "
       "line of the window holds at most 47"},
      {"configuration program", {"--config-program", "setup.exe.bak"},
       "--config-program 'setup.exe.bak': not a DOS 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 "
       "more); or none"},
      {"configuration program that is no program", {"--config-program", "SETUP.BAT"},
       "--config-program 'SETUP.BAT': not a program's name: it must end in .EXE or .COM; or none"},
  };
  for (const TextRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    Result r;
    Built b = Build(refusal.options, &r);
    EXPECT_EQ(r.code, 1);
    // The whole error output is compared, which shows that a refusal prints one line and nothing
    // more.
    EXPECT_EQ(r.err, refusal.message + "\n");
    // A refused build must leave no installer behind.
    EXPECT_FALSE(testing_support::Exists(b.installer));
  }
}

// A configuration program packed as an .EXE must be one: DOS would load
// any other file as a .COM program and run its bytes.
TEST(ProductTexts, APackedConfigurationExeThatIsNoProgramIsRefused) {
  std::string dir = testing_support::ScratchDir();
  testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubWithTexts());
  // The text begins with neither MZ nor ZM. Both files get the same bytes, so the two builds
  // differ in the name's ending and not in the contents.
  std::string text = "@echo off\r\n";
  testing_support::WriteFile(dir + "/CONFIG.EXE", Bytes(text.begin(), text.end()));
  testing_support::WriteFile(dir + "/SETUP.COM", Bytes(text.begin(), text.end()));
  // No --config-program is given: the name CONFIG.EXE comes from the stub's own block, so the
  // check has to work for texts that no option set.
  Result r = Vexapack({"build", "-o", dir + "/I.EXE", "--stub", dir + "/STUB.EXE", dir + "/CONFIG.EXE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, dir + "/CONFIG.EXE: is the configuration program CONFIG.EXE, but no DOS program: an .EXE begins "
                         "with MZ or ZM, and DOS would run any other file as a .COM program\n");
  EXPECT_FALSE(testing_support::Exists(dir + "/I.EXE"));
  // Any .COM is a program; a non-program .EXE that is not the configuration
  // program is only a file.
  r = Vexapack({"build", "-o", dir + "/I.EXE", "--stub", dir + "/STUB.EXE", "--config-program", "SETUP.COM",
                dir + "/CONFIG.EXE", dir + "/SETUP.COM"});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST(ProductTexts, AStubWithoutTheBlockTakesNoTexts) {
  std::string dir = testing_support::ScratchDir();
  // This stub has no product texts block, so a product option has nowhere to go.
  testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubExe());
  testing_support::WriteFile(dir + "/A.TXT", testing_support::Text(10, 1));
  Result r = Vexapack({"build", "-o", dir + "/I.EXE", "--stub", dir + "/STUB.EXE", "--product", "ZAP", dir + "/A.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, dir + "/STUB.EXE: holds no product texts block, so the product texts cannot be set\n");
  // Without a text option the same stub builds, and the host shows the defaults.
  r = Vexapack({"build", "-o", dir + "/I.EXE", "--stub", dir + "/STUB.EXE", dir + "/A.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  int code;
  // One ESC is enough, since only the title bar of the first screen is read; the exit code is not
  // compared.
  Screens s = RunHost(Built{dir, dir + "/I.EXE"}, "ESC\n", &code);
  EXPECT_EQ(s.TitleBar(1), Centred("VEXA Installation, (C) 1994 VEXA Project"));
}

TEST(ProductTexts, ListShowsThem) {
  // The \xC3\xBC is stored as one code page 437 byte and must come back as the same two bytes of
  // UTF-8 in the listing.
  std::string notice = WriteNotice("First line \xC3\xBC.\nSecond line.\n");
  Result r;
  Built b = Build({"--product", "Zap", "--product-version", "2.0", "--maker", ", (C) 1996 Acme", "--notice", notice,
                   "--config-program", "none"},
                  &r);
  ASSERT_EQ(r.code, 0) << r.err;
  r = Vexapack({"list", b.installer});
  // The lines are searched for as one string, so their order, their padding and the absence of
  // other lines between them are checked too.
  EXPECT_NE(r.out.find("Default directory: C:\\VEXA\n"
                       "Product:           Zap 2.0\n"
                       "Maker notice:      , (C) 1996 Acme\n"
                       "Notice:            First line \xC3\xBC.\n"
                       "                   Second line.\n"
                       "Config program:    none\n"),
            std::string::npos)
      << r.out;
  // With no options the stub's texts go through unchanged, and the listing shows what the other
  // tests rely on as defaults, CONFIG.EXE among them.
  b = Build({}, &r);
  r = Vexapack({"list", b.installer});
  EXPECT_NE(r.out.find("Product:           VEXA 1.0\n"
                       "Maker notice:      , (C) 1994 VEXA Project\n"
                       "Notice:            (the default notice)\n"
                       "Config program:    CONFIG.EXE\n"),
            std::string::npos)
      << r.out;
}

}  // namespace

namespace {

// What the user types is what counts: blanks alone are no text, the maker's
// notice joins the title as the stub's own does, "none" is none in any
// case, a notice needs text and may begin with a byte order mark.
TEST(ProductTexts, TextsAreTakenAsTheUserMeantThem) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int code;
    std::string seen;  // in the listing (code 0) or the error (code 1)
  } cases[] = {
      {"blank product", {"--product", "   "}, 1, "--product '   ': must not be empty"},
      {"blank maker", {"--maker", "  "}, 0, "Maker notice:      \n"},
      {"maker joined", {"--maker", "ACME Corp"}, 0, "Maker notice:      , ACME Corp\n"},
      {"maker with its own comma", {"--maker", ", ACME"}, 0, "Maker notice:      , ACME\n"},
      {"none in capitals", {"--config-program", "NONE"}, 0, "Config program:    none\n"},
      {"notice of a blank line", {"--notice", WriteNotice("\n")}, 1, "has only blank lines"},
      {"notice with a byte order mark", {"--notice", WriteNotice("\xEF\xBB\xBFHello.\n")}, 0,
       "Notice:            Hello.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = testing_support::ScratchDir();
    // The payload has no CONFIG.EXE although the stub names it. That brings only a warning, so the
    // cases with code 0 still build, and the error output is not compared for them.
    testing_support::WriteFile(dir + "/A.TXT", Bytes{'a'});
    testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubWithTexts());
    std::vector<std::string> args = {"build", "-o", dir + "/OUT.EXE", "--stub", dir + "/STUB.EXE"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir + "/A.TXT");
    Result r = Vexapack(args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // A refused build leaves nothing to list, so its message is checked in place of the listing.
    if (c.code != 0) {
      EXPECT_NE(r.err.find(c.seen), std::string::npos) << r.err;
      continue;
    }
    // Reading the texts back through list shows what was stored in the installer, not merely that
    // the option was accepted.
    Result list = Vexapack({"list", dir + "/OUT.EXE"});
    EXPECT_NE(list.out.find(c.seen), std::string::npos) << list.out;
  }
}

}  // namespace

namespace {

TEST(ProductTexts, BuildWarnsWhenTheConfigurationProgramIsNotInTheTopFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> files, options;
    bool warned;
  } cases[] = {
      {"the default CONFIG.EXE missing", {"A.TXT"}, {}, true},
      {"only in a subfolder", {"A.TXT", "SUB/CONFIG.EXE"}, {}, true},
      {"in the top folder", {"A.TXT", "CONFIG.EXE"}, {}, false},
      {"another program named", {"SETUP.EXE"}, {"--config-program", "SETUP.EXE"}, false},
      {"none", {"A.TXT"}, {"--config-program", "none"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = testing_support::ScratchDir();
    for (const std::string& f : c.files) {
      // A name such as SUB/CONFIG.EXE needs its folder made before the file can be written.
      std::filesystem::create_directories(std::filesystem::path(dir + "/in/" + f).parent_path());
      // Every file gets the bytes of a program. A packed configuration program has to begin like
      // one, or the build would be refused and never reach the question of a warning.
      testing_support::WriteFile(dir + "/in/" + f, testing_support::StubExe());
    }
    testing_support::WriteFile(dir + "/STUB.EXE", testing_support::StubWithTexts());
    std::vector<std::string> args = {"build", "-o", dir + "/OUT.EXE", "--stub", dir + "/STUB.EXE"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The folder itself is the input, so the files directly in it form the payload's top folder
    // and SUB becomes a folder below.
    args.push_back(dir + "/in");
    Result r = Vexapack(args);
    // The warning does not fail the build: the exit code is 0 with it and without it.
    EXPECT_EQ(r.code, 0) << r.err;
    // The comparison is for equality, so the cases without a warning also show that nothing else
    // is printed.
    EXPECT_EQ(r.err, c.warned ? "vexapack: warning: the configuration program CONFIG.EXE is not among the files of "
                                "the payload's top folder, yet the final screen offers to start it; "
                                "--config-program none gives the final screen without that offer\n"
                              : "");
  }
}

}  // namespace
