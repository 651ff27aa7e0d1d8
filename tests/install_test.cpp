// The toolkit as a user installs it (cmake --install into a prefix), and
// its manual pages against the tools' own option lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using Result = testing_support::ProcessResult;

// Reads in binary, so the text comes back byte for byte. A file that cannot be opened gives an
// empty string, which is why the callers' pages are checked for being non-empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The installed tools must not lean on the build tree or on variables.
const std::vector<std::string> kPlainEnvironment = {"VEXA_DOS_HELPER", "VEXA_DOSBOX", "VEXA_DOSBOX_KEEP"};

// One file of the DOS build stands for all of it; the tests that need its programs skip themselves
// when it is absent.
bool DosFilesBuilt() { return fs::is_regular_file(std::string(VEXA_BUILD_DIR) + "/dos/VEXAHELP.COM"); }

TEST(Install, ThePrefixHoldsTheToolsTheirFilesAndPagesAndBuildsAndRunsAnInstaller) {
  if (!DosFilesBuilt()) GTEST_SKIP() << "the DOS build is off";
  std::string dir = testing_support::ScratchDir();
  std::string prefix = dir + "/prefix";
  // Installing into a scratch prefix runs the real install rules without touching the system.
  Result r = testing_support::RunProcess({VEXA_CMAKE, "--install", VEXA_BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  for (const char* file : {"bin/vexapack", "bin/vexarun", "share/vexa/VEXASTUB.EXE", "share/vexa/VEXAHELP.COM",
                           "share/man/man1/vexapack.1.gz", "share/man/man1/vexarun.1.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;

  fs::create_directories(dir + "/product");
  fs::create_directories(dir + "/c");
  // The contents come from generator calls that are repeated with the same arguments further down,
  // so the expected bytes need not be kept.
  testing_support::WriteFile(dir + "/product/README.TXT", testing_support::Text(4000, 1));
  testing_support::WriteFile(dir + "/product/DATA.BIN", testing_support::Pattern(3000, 2));
  std::string installer = dir + "/INSTALL.EXE";
  r = testing_support::RunProcess({prefix + "/bin/vexapack", "build", "-o", installer, dir + "/product"}, kPlainEnvironment);
  ASSERT_EQ(r.code, 0) << r.err;
  // One key to a line: Enter three times, then Esc. Both the host run and the DOSBox run below are
  // driven by this script.
  testing_support::WriteFile(dir + "/keys.txt", testing_support::Bytes{'E', 'N', 'T', 'E', 'R', '\n', 'E', 'N', 'T',
                                                                       'E', 'R', '\n', 'E', 'N', 'T', 'E', 'R', '\n',
                                                                       'E', 'S', 'C', '\n'});
  // The scratch folder serves as drive C:, so what the installer writes to C:\VEXA can be read
  // back directly as c/VEXA.
  std::vector<std::string> run = {prefix + "/bin/vexarun", "--keys", dir + "/keys.txt", "--drive", "C=" + dir + "/c",
                                  installer};
  r = testing_support::RunProcess(run, kPlainEnvironment);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testing_support::ReadFile(dir + "/c/VEXA/README.TXT"), testing_support::Text(4000, 1));

  // Skipping only here keeps the checks above in force: a failure already recorded still fails the
  // test.
  if (access("/usr/bin/dosbox", X_OK) != 0) GTEST_SKIP() << "dosbox is not installed";
  // With the first run's files gone, whatever is found afterwards must have been installed by the
  // second run.
  fs::remove_all(dir + "/c/VEXA");
  // The option goes right behind the program's name, ahead of the other arguments. The rest of the
  // command stays the same for both runs.
  run.insert(run.begin() + 1, "--dosbox");
  r = testing_support::RunProcess(run, kPlainEnvironment);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(testing_support::ReadFile(dir + "/c/VEXA/DATA.BIN"), testing_support::Pattern(3000, 2));
}

TEST(Install, TheDebianPackageDeclaresItsDependenciesAndHoldsTheInstallLayout) {
  if (!DosFilesBuilt()) GTEST_SKIP() << "the DOS build is off";
  if (access("/usr/bin/dpkg-shlibdeps", X_OK) != 0) GTEST_SKIP() << "dpkg-dev is not installed";
  std::string dir = testing_support::ScratchDir();
  // cpack is taken from the folder cmake itself lies in, so both come from the same installation
  // and PATH plays no part.
  std::string cpack = fs::path(VEXA_CMAKE).parent_path().string() + "/cpack";
  Result r = testing_support::RunProcess(
      {cpack, "-G", "DEB", "--config", std::string(VEXA_BUILD_DIR) + "/CPackConfig.cmake", "-B", dir});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Version and architecture are part of the expected name, so a change of either in the packaging
  // has to be followed here.
  std::string deb = dir + "/vexa_1.0.0_amd64.deb";
  ASSERT_TRUE(fs::is_regular_file(deb)) << r.out;
  // Asked for two fields, dpkg-deb prints each with its name in front. The checks below rely on
  // that form, and the line breaks around Recommends pin that line as a whole.
  r = testing_support::RunProcess({"/usr/bin/dpkg-deb", "-f", deb, "Depends", "Recommends"});
  ASSERT_EQ(r.code, 0) << r.err;
  // A sanitizer build also depends on the sanitizers' libraries.
  for (const char* field :
       {"Depends: ", "libc6", "libncursesw6", "libstdc++6", "\nRecommends: dosbox, console-data\n"})
    EXPECT_NE(r.out.find(field), std::string::npos) << field << "\n" << r.out;
  EXPECT_EQ(r.out.find("Depends: dosbox"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("mtools"), std::string::npos) << "the tools write and read floppy images themselves\n" << r.out;
  // The listing ends each line with the path, so the line break appended to each name below makes
  // it match to its end: a longer name with the same beginning does not count. A symbolic link
  // shows its target behind an arrow instead.
  r = testing_support::RunProcess({"/usr/bin/dpkg-deb", "-c", deb});
  for (const char* file : {"./usr/bin/vexapack", "./usr/bin/vexarun", "./usr/share/vexa/VEXASTUB.EXE",
                           "./usr/share/vexa/VEXAHELP.COM", "./usr/share/man/man1/vexapack.1.gz",
                           "./usr/share/man/man1/vexarun.1.gz", "./usr/share/doc/vexa/copyright",
                           "./usr/share/doc/vexa/changelog.gz", "./usr/share/vexa/emulators/wdosbox.wasm"})
    EXPECT_NE(r.out.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << r.out;
  // The emulator's licence is the system's GPL-2 text, not a second copy.
  EXPECT_NE(r.out.find("./usr/share/vexa/emulators/LICENSE -> ../../common-licenses/GPL-2\n"), std::string::npos)
      << r.out;

  // The programs as Debian builds its own: stripped of symbols and notes,
  // bound at once with read-only relocations, with checked string calls
  // (hardened: an optimised build, not the sanitizers' or a debug one).
  std::string root = dir + "/root";
  ASSERT_EQ(testing_support::RunProcess({"/usr/bin/dpkg-deb", "-x", deb, root}).code, 0);
  for (const char* tool : {"vexapack", "vexarun"}) {
    std::string program = root + "/usr/bin/" + tool;
    // One call gathers sections, segments, dynamic entries and symbols, so all the searches below
    // work on the same text.
    Result sections = testing_support::RunProcess({"/usr/bin/readelf", "-S", "-l", "-W", "-d", "-s", "--dyn-syms", program});
    ASSERT_EQ(sections.code, 0) << sections.err;
    // The spaces around the names keep a match to a whole column of the section table. The dynamic
    // symbol table is a different section and may stay.
    for (const char* gone : {" .symtab ", " .comment ", " .debug_info "})
      EXPECT_EQ(sections.out.find(gone), std::string::npos) << tool << " keeps" << gone;
    if (!VEXA_HARDENED) continue;
    // These come from different parts of the output: the dynamic entries, the program headers and
    // the symbols, where __snprintf_chk is the C library's checked snprintf.
    for (const char* kept : {"BIND_NOW", "GNU_RELRO", "__snprintf_chk"})
      EXPECT_NE(sections.out.find(kept), std::string::npos) << tool << " lacks " << kept;
  }

  if (access("/usr/bin/lintian", X_OK) != 0) {
    // Returning instead of skipping lets the test count as passed on the checks already made.
    std::printf("lintian is not installed: the package's policy check is left out\n");
    return;
  }
  // The exit code covers errors and warnings only. The two display options make lintian print its
  // lesser notes as well, which the comparison of the output then catches.
  r = testing_support::RunProcess({"/usr/bin/lintian", "--fail-on", "error,warning", "--display-info", "--pedantic", deb});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  // Not even a note; an unhardened build gets lintian's notes on hardening.
  if (VEXA_HARDENED) {
    EXPECT_EQ(r.out, "") << r.out;
  } else {
    // Each hardening note is removed together with its line break, so any other line is left over
    // and fails the comparison.
    EXPECT_EQ(std::regex_replace(r.out, std::regex("I: vexa: hardening-no-[a-z-]+ [^\n]*\n"), ""), "") << r.out;
  }
}

// The long options a tool's --help lists.
std::set<std::string> HelpOptions(const std::vector<std::string>& command) {
  std::vector<std::string> args = command;
  // Only the tool's name becomes a path; a subcommand behind it stays, so {"vexapack", "build"}
  // asks for the help of build alone.
  args[0] = testing_support::ToolPath(args[0]);
  args.push_back("--help");
  Result r = testing_support::RunProcess(args);
  EXPECT_EQ(r.code, 0) << r.err;
  std::set<std::string> options;
  // The match ends at the first character outside the set, so "--keys FILE" yields "--keys". The
  // set merges options that the text mentions more than once.
  std::regex option("--[a-z][a-z0-9-]*");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), option), end; it != end; ++it) options.insert(it->str());
  EXPECT_FALSE(options.empty()) << r.out;
  return options;
}

TEST(ManualPages, DescribeEveryCommandOptionAndVariableTheToolsKnow) {
  std::string vexapack = Slurp(std::string(VEXA_SOURCE_DIR) + "/docs/vexapack.1.scd");
  std::string vexarun = Slurp(std::string(VEXA_SOURCE_DIR) + "/docs/vexarun.1.scd");
  // An unreadable page would otherwise show up as a long list of undescribed names.
  ASSERT_FALSE(vexapack.empty());
  ASSERT_FALSE(vexarun.empty());
  // Commands, from the top-level help's list.
  Result top = testing_support::Vexapack({"--help"});
  // Cutting at the heading keeps earlier lines of the help from passing for commands. Without the
  // heading, substr throws and the test fails.
  std::string commands = top.out.substr(top.out.find("Subcommands:"));
  // Exactly two spaces must precede the name, so continuation lines indented further are not taken
  // for commands.
  std::regex command("\n  ([a-z]+) ");
  // The bare tools come first, so their own options are checked along with those of each
  // subcommand added below.
  std::vector<std::vector<std::string>> lines = {{"vexapack"}, {"vexarun"}};
  for (std::sregex_iterator it(commands.begin(), commands.end(), command), end; it != end; ++it) {
    std::string name = (*it)[1];
    EXPECT_NE(vexapack.find("\n*" + name + "*\n"), std::string::npos) << "docs/vexapack.1.scd: command " << name;
    lines.push_back({"vexapack", name});
  }
  // Two bare tools and at least four commands: this fails when the pattern no longer fits the
  // help's layout and the loop above checked too little.
  EXPECT_GE(lines.size(), 6u);
  for (const auto& line : lines)
    for (const std::string& option : HelpOptions(line)) {
      const std::string& page = line[0] == "vexarun" ? vexarun : vexapack;
      // The asterisks are the page source's marks for bold. The closing one also keeps a longer
      // option from standing in for a shorter one, as "*--keys*" does not contain "*--key*".
      EXPECT_NE(page.find("*" + option + "*"), std::string::npos) << "docs/" << line[0] << ".1.scd: " << option;
    }
  // Every variable the tools read, themselves or through the host's OS
  // seam as this system builds it (the Windows definition is apart).
  std::regex getenv("getenv\\(\"([A-Z_]+)\"\\)");
  // The sources themselves are searched, so a new getenv call with a literal name needs a manual
  // entry before this test passes.
  for (const char* folder : {"tools", "platform/host", "host_common"})
    for (const auto& entry : fs::recursive_directory_iterator(std::string(VEXA_SOURCE_DIR) + "/" + folder)) {
      std::string path = entry.path().string();
      if (entry.path().extension() != ".cpp" || path.find("_test.cpp") != std::string::npos ||
          path.find("_win32.cpp") != std::string::npos)
        continue;
      std::string source = Slurp(path);
      for (std::sregex_iterator it(source.begin(), source.end(), getenv), end; it != end; ++it) {
        std::string name = "*" + (*it)[1].str() + "*";
        // Either page will do, since code in the shared folders is not tied to one tool here.
        EXPECT_TRUE(vexapack.find(name) != std::string::npos || vexarun.find(name) != std::string::npos)
            << path << " reads " << (*it)[1] << ", which no manual page describes";
      }
    }
}

}  // namespace
