// The product file: each key builds what its option builds, the command
// line over the file, into, paths from the file's folder, vexapack init,
// --show-settings read back, and every kind of fault with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "host_common/os/os.h"
#include "tests/file_bytes.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ToolPath;
using testing_support::Tree;
using Result = testing_support::ProcessResult;

// Creates the parent folders first, so a test can name a file in a folder that is not there yet.
void Put(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  testing_support::WriteFile(path, bytes);
}

void WriteText(const std::string& path, const std::string& text) { Put(path, Bytes(text.begin(), text.end())); }

std::string ReadText(const std::string& path) {
  Bytes b = testing_support::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// The root of the file system that holds the scratch folders ("/"; on
// Windows its drive's, "C:/").
std::string Root() { return fs::u8path(testing_support::ScratchDir()).root_path().generic_u8string(); }

// vexapack with args, started in the folder cwd (the test's own working
// folder for the while: each test runs in a process of its own).
Result VexapackIn(const std::string& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {ToolPath("vexapack")};
  argv.insert(argv.end(), args.begin(), args.end());
  // A child process starts in its parent's current directory, so the test moves there for the run
  // and then goes back.
  fs::path was = fs::current_path();
  fs::current_path(fs::u8path(cwd));
  Result r = testing_support::RunProcess(argv);
  fs::current_path(was);
  return r;
}

// A product folder (dir/product) with a stub that carries product texts
// beside it, a notice, and the folders a and b for two builds to compare.
struct ProductFile : ::testing::Test {
  // Members are initialized in the order they are declared, and product and file are built from
  // dir, so dir must come first.
  std::string dir = testing_support::ScratchDir();
  std::string product = dir + "/product", file = product + "/vexa.toml";

  // Writes the same paths each time, so a test may call it again to restore the inputs. Random
  // bytes hardly compress, so the 70000 of BIG.DAT do not fit one volume of 40 KB (40960 bytes),
  // which the tests of volume sets rely on.
  void SetUp() override {
    Put(dir + "/STUB.EXE", testing_support::StubWithTexts());
    WriteText(dir + "/NOTICE.TXT", "Licensed to you.\nAll rights kept.\n");
    Put(product + "/README.TXT", testing_support::Text(3000, 1));
    Put(product + "/DATA/BIG.DAT", testing_support::Random(70000, 2));
    Put(product + "/DATA/TABLE.DAT", testing_support::Pattern(5000, 3));
    fs::create_directories(dir + "/a");
    fs::create_directories(dir + "/b");
  }

  // The product file: the stub beside the folder, the output into b/, the
  // folder itself as the one input; lines added to each table.
  void Write(const std::string& productLines, const std::string& buildLines, const std::string& filesLines = "") {
    // The added lines end up last in their table. Since [[files]] closes the file, filesLines can
    // also open further [[files]] tables. The paths start from product/, so ../b is the folder b
    // beside it.
    WriteText(file, "[product]\n" + productLines + "\n[build]\nstub = \"../STUB.EXE\"\noutput = \"../b/INSTALL.EXE\"\n" +
                        buildLines + "\n[[files]]\nfrom = \".\"\n" + filesLines + "\n");
  }

  // The same product built by the command line into a/.
  Result BuildByOptions(const std::vector<std::string>& options) {
    // The output has the same file name as the one Write sets, because the trees of a/ and b/ are
    // compared by name as well as by content.
    std::vector<std::string> args = {"build", "-q", "--stub", dir + "/STUB.EXE", "-o", dir + "/a/INSTALL.EXE"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(product);
    return testing_support::Vexapack(args);
  }
};

// Builds the product twice for each case, by options into a/ and by the file into b/, and expects
// equal trees. Comparing whole trees also checks the number and names of the volumes where a case
// cuts a set.
TEST_F(ProductFile, EachKeyBuildsTheBytesOfItsOption) {
  // Some settings appear in two spellings that must agree with their option: a volume size as
  // "40K" or as the integer 40960, a date as a TOML date or as a string, exclude as one string or
  // as an array. The default-dir case uses a TOML literal string in single quotes, where a
  // backslash needs no escape.
  struct Case {
    std::string productLines, buildLines, filesLines;
    std::vector<std::string> options;
    // Adds a file whose name is not 8.3, so that rename has something to change.
    bool longName = false;
  } cases[] = {
      {"", "", "", {}},
      {"name = \"Sound Tools\"", "", "", {"--product", "Sound Tools"}},
      {"version = \"2.1\"", "", "", {"--product-version", "2.1"}},
      {"maker = \"(C) 2026 Sound\"", "", "", {"--maker", "(C) 2026 Sound"}},
      {"notice = \"../NOTICE.TXT\"", "", "", {"--notice", dir + "/NOTICE.TXT"}},
      {"config-program = \"none\"", "", "", {"--config-program", "none"}},
      {"default-dir = 'D:\\GAMES\\SOUND'", "", "", {"--default-dir", "D:\\GAMES\\SOUND"}},
      {"", "compression = \"store\"", "", {"--store"}},
      {"", "compression = \"compress\"", "", {"--compress"}},
      {"", "compression = \"fast\"", "", {"--fast"}},
      {"", "compression = \"best\"\nchecksums = true", "", {}},
      {"", "checksums = false", "", {"--no-checksum"}},
      {"", "disk = 360", "", {"--disk", "360"}},
      {"", "disk = 720\nreserve = 4096", "", {"--disk", "720", "--reserve", "4096"}},
      {"", "volume-size = \"40K\"", "", {"--volume-size", "40K"}},
      {"", "volume-size = 40960", "", {"--volume-size", "40960"}},
      {"", "required-kb = 640", "", {"--required-kb", "640"}},
      {"", "date = 1994-08-23T10:51:14", "", {"--date", "1994-08-23T10:51:14"}},
      {"", "date = \"1995-01-02T03:04:06\"", "", {"--date", "1995-01-02T03:04:06"}},
      {"", "jobs = 1", "", {"--jobs", "1"}},
      {"", "", "exclude = \"BIG.DAT\"", {"--exclude", "BIG.DAT"}},
      {"", "", "exclude = [\"DATA/T*\", \"*.TXT\"]", {"--exclude", "DATA/T*", "--exclude", "*.TXT"}},
      {"", "", "rename = true", {"--rename"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productLines + c.buildLines + c.filesLines);
    // A case that cuts volumes leaves several files behind. Both output folders are emptied here,
    // or those files would be compared again in the next case.
    SetUp();
    fs::remove_all(dir + "/a");
    fs::remove_all(dir + "/b");
    fs::create_directories(dir + "/a");
    fs::create_directories(dir + "/b");
    // Removing a file that is not there is no error, so the cases can stand in any order.
    fs::remove(product + "/A Long Name.txt");
    if (c.longName) WriteText(product + "/A Long Name.txt", "long");
    Write(c.productLines, c.buildLines, c.filesLines);
    // Both builds read the same files from disk. Without a date setting the installer carries each
    // file's own time, so an input rewritten between the two builds could make the bytes differ.
    Result byOptions = BuildByOptions(c.options);
    ASSERT_EQ(byOptions.code, 0) << byOptions.err;
    // From another current directory, by the file's own paths.
    Result byFile = VexapackIn(Root(), {"build", "-q", "-f", file});
    ASSERT_EQ(byFile.code, 0) << byFile.err;
    std::map<std::string, std::string> a = Tree(dir + "/a");
    // Two empty trees would compare equal, so this makes sure that something was built.
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == Tree(dir + "/b"));
  }
}

// The file and the command line disagree on purpose. The name, the compression and the output come
// from the command line, and --volume-size displaces the file's disk. The version and the date,
// which only the file gives, stay. The two exclusions add up, so README.TXT and TABLE.DAT are both
// left out.
TEST_F(ProductFile, TheCommandLineOverridesTheFileAndAddsExclusionsAndRenaming) {
  WriteText(product + "/A Long Name.txt", "long");
  Write("name = \"From File\"\nversion = \"9\"", "compression = \"store\"\ndisk = 360\ndate = 1994-08-23T10:51:14",
        "exclude = \"TABLE.DAT\"");
  // Here the build by the file goes to a/ and the one by options to b/, the reverse of the other
  // tests. The file itself names ../b/INSTALL.EXE, so a build that ignored -o would leave a/
  // empty.
  Result byFile = VexapackIn(product, {"build", "-q", "--product", "Line", "--compress", "--volume-size", "40K",
                                       "--exclude", "README.TXT", "--rename", "-o", "../a/SETUP.EXE"});
  ASSERT_EQ(byFile.code, 0) << byFile.err;
  Result byOptions = testing_support::Vexapack(
      {"build", "-q", "--stub", dir + "/STUB.EXE", "-o", dir + "/b/SETUP.EXE", "--product", "Line", "--product-version",
       "9", "--compress", "--volume-size", "40K", "--date", "1994-08-23T10:51:14", "--exclude", "README.TXT",
       "--exclude", "TABLE.DAT", "--rename", product});
  ASSERT_EQ(byOptions.code, 0) << byOptions.err;
  std::map<std::string, std::string> a = Tree(dir + "/a");
  // BIG.DAT is still packed, and its 70000 bytes need at least two volumes of 40960; on a 360 KB
  // floppy they would fit at once.
  EXPECT_GT(a.size(), 1u);  // volumes of 40 KB, not a floppy set
  EXPECT_TRUE(a == Tree(dir + "/b"));
  // The trees are equal by now, so finding the name in b/ proves it for a/ too.
  EXPECT_TRUE(Tree(dir + "/b").count("SETUP.EXE"));
}

// The reserve comes from the command line and the disk from the file, so the need for a disk can
// only be checked after the two are merged.
TEST_F(ProductFile, ReserveOnTheCommandLineKeepsRoomOnTheFilesDisk) {
  Write("", "disk = 720");
  Result byFile = VexapackIn(product, {"build", "-q", "--reserve", "4096"});
  ASSERT_EQ(byFile.code, 0) << byFile.err;
  Result byOptions = BuildByOptions({"--disk", "720", "--reserve", "4096"});
  ASSERT_EQ(byOptions.code, 0) << byOptions.err;
  EXPECT_TRUE(Tree(dir + "/a") == Tree(dir + "/b"));
  // Without a disk in force, here or there, it is refused.
  fs::remove_all(dir + "/b");
  // One file sets no volumes at all, the other cuts them by size. Neither names a floppy, so both
  // get the same message.
  for (const char* build : {"", "volume-size = \"40K\""}) {
    Write("", build);
    Result refused = VexapackIn(product, {"build", "-q", "--reserve", "4096"});
    // 64 is the exit code these tests expect for a wrong command line or product file; init's
    // refusal to overwrite gives 1.
    EXPECT_EQ(refused.code, 64);
    EXPECT_EQ(refused.err, "vexapack: --reserve requires --disk, or disk in [build] of vexa.toml\n");
  }
  Write("", "disk = 720");
  // The file does have a disk this time, but --volume-size takes its place, which leaves the
  // reserve without a floppy to apply to.
  Result cut = VexapackIn(product, {"build", "-q", "--volume-size", "40K", "--reserve", "4096"});
  EXPECT_EQ(cut.code, 64);
  // The folder b was removed before the three refused builds, and all of them name it for their
  // output, so its absence shows that none got as far as creating it.
  EXPECT_FALSE(fs::exists(dir + "/b"));
}

// Four inputs go into one tree. The product folder lands at the top, the contents of drivers go to
// SOUND/DRIVERS, and two single files join folders that other inputs fill.
TEST_F(ProductFile, IntoPutsAnInputIntoAFolderThatOtherInputsShare) {
  Put(dir + "/drivers/SB16.DRV", testing_support::Text(100, 4));
  Put(dir + "/drivers/GUS/GUS.DRV", testing_support::Text(100, 5));
  Put(dir + "/MORE.DAT", testing_support::Text(100, 6));
  // The folder is spelled differently on purpose: "data" must join the existing DATA, and
  // 'SOUND\DRIVERS' with a backslash must mean the same folder as "SOUND/DRIVERS".
  Write("", "",
        "\n[[files]]\nfrom = \"../drivers\"\ninto = \"SOUND/DRIVERS\"\n"
        "\n[[files]]\nfrom = \"../MORE.DAT\"\ninto = \"data\"\n"
        "\n[[files]]\nfrom = \"../NOTICE.TXT\"\ninto = 'SOUND\\DRIVERS'\n");
  // Started one level above the product file, so "../drivers" finds its folder only if it is taken
  // from product/ and not from the current directory.
  Result built = VexapackIn(dir, {"build", "-q", "-f", "product/vexa.toml"});
  ASSERT_EQ(built.code, 0) << built.err;
  std::string to = dir + "/x";
  // Extracting the installer checks the names as they were packed, not as the settings gave them.
  Result extracted = testing_support::Vexapack({"extract", dir + "/b/INSTALL.EXE", "-C", to});
  ASSERT_EQ(extracted.code, 0) << extracted.err;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Tree(to)) names.push_back(name);
  // The tree is a sorted map, so the list is in order of name, and folders end in a slash. The
  // name drivers does not appear because only a folder's contents go into the target, while its
  // subfolder GUS is kept.
  EXPECT_EQ(names, (std::vector<std::string>{"DATA/", "DATA/BIG.DAT", "DATA/MORE.DAT", "DATA/TABLE.DAT", "README.TXT",
                                             "SOUND/", "SOUND/DRIVERS/", "SOUND/DRIVERS/GUS/",
                                             "SOUND/DRIVERS/GUS/GUS.DRV", "SOUND/DRIVERS/NOTICE.TXT",
                                             "SOUND/DRIVERS/SB16.DRV"}));
}

// Runs the lookup of the product file in three ways: none named, so the one in the current
// directory is used; one named by a relative path; and none to be found. Naming a file and an
// input together is refused.
TEST_F(ProductFile, BuildWithoutInputsReadsTheFileOfTheCurrentDirectory) {
  Write("", "");
  Result here = VexapackIn(product, {"build", "-q"});
  ASSERT_EQ(here.code, 0) << here.err;
  std::map<std::string, std::string> b = Tree(dir + "/b");
  // Without a disk or volume size the result is a single file.
  ASSERT_EQ(b.size(), 1u);
  // The product file is no file of the product.
  Result listed = testing_support::Vexapack({"list", dir + "/b/INSTALL.EXE"});
  EXPECT_EQ(listed.out.find("VEXA.TOML"), std::string::npos) << listed.out;
  // Elsewhere, by a path relative to there.
  fs::remove(dir + "/b/INSTALL.EXE");
  Result relative = VexapackIn(dir + "/a", {"build", "-q", "--file", "../product/vexa.toml"});
  ASSERT_EQ(relative.code, 0) << relative.err;
  EXPECT_TRUE(b == Tree(dir + "/b"));

  // The product file is in product/, one level down, so there is none in dir itself.
  Result none = VexapackIn(dir, {"build"});
  EXPECT_EQ(none.code, 64);
  EXPECT_EQ(none.err, "vexapack: no inputs given, and no vexa.toml here (vexapack init writes one; see vexapack "
                      "build --help)\n");
  Result both = VexapackIn(dir, {"build", "-f", "product/vexa.toml", "product/README.TXT"});
  EXPECT_EQ(both.code, 64);
  EXPECT_EQ(both.err, "vexapack: product/vexa.toml: a product file names the inputs in its [[files]] tables; give no "
                      "inputs on the command line with it\n");
}

// Follows a new product file through its life: its keys, its warnings, a first build from it, and
// the refusal to write over it.
TEST_F(ProductFile, InitWritesEveryKeyAndWarnsOfEachNameDosCannotTake) {
  WriteText(product + "/Read Me First.txt", "a");
  WriteText(product + "/DATA/table-of-contents.dat", "b");
  Result init = testing_support::Vexapack({"init", product});
  ASSERT_EQ(init.code, 0) << init.err;
  std::string text = ReadText(file);
  // The line break before the key ties the match to the start of a line, live or commented out.
  // Without it "name = " would also be found inside "rename = ".
  for (const char* key : {"name", "version", "maker", "notice", "config-program", "default-dir", "output", "stub",
                          "compression", "checksums", "disk", "reserve", "volume-size", "required-kb", "date", "jobs",
                          "from", "into", "exclude", "rename"})
    EXPECT_TRUE(text.find("\n" + std::string(key) + " = ") != std::string::npos ||
                text.find("\n# " + std::string(key) + " = ") != std::string::npos)
        << key;
  // The short names keep six characters and add ~1. "table-of-contents" becomes TABLE-~1, and
  // "Read Me First" loses its spaces first and becomes README~1. The host path is shown with
  // slashes, the DOS path with a backslash.
  const std::string warnings =
      "# warning: DATA/table-of-contents.dat: not a DOS 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 "
      "more); rename = true (--rename) makes it DATA\\TABLE-~1.DAT\n"
      "# warning: Read Me First.txt: not a DOS 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 more); "
      "rename = true (--rename) makes it README~1.TXT\n";
  EXPECT_NE(text.find(warnings), std::string::npos) << text;
  // Position 0: the report opens with the warnings, ahead of the line that says where the file
  // went.
  EXPECT_EQ(init.out.find(warnings), 0u) << init.out;
  // Its defaults build, once the names are renamed, beside the folder.
  Result built = VexapackIn(product, {"build", "-q", "--stub", "../STUB.EXE", "--rename"});
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_TRUE(fs::exists(dir + "/INSTALL.EXE"));
  // Never over an existing file.
  WriteText(file, "# mine\n");
  // With no folder given, init takes the current one as ".", hence the "./vexa.toml" in the
  // message.
  Result again = VexapackIn(product, {"init"});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "./vexa.toml: exists; vexapack init never overwrites a product file\n");
  EXPECT_EQ(ReadText(file), "# mine\n");
}

// Builds from a file plus options, has the same settings printed as a product file, and builds
// again from that alone. Equal trees show that nothing from the file or the options is lost on the
// way.
TEST_F(ProductFile, ShownSettingsBuildTheSameInstallerWhenReadBack) {
  // The quotes inside the name must be escaped again when the settings are printed, or the output
  // would not parse.
  Write("name = \"Sound \\\"Tools\\\"\"\nnotice = \"../NOTICE.TXT\"",
        "compression = \"fast\"\nvolume-size = \"40K\"\ndate = 1994-08-23T10:51:14", "exclude = [\"TABLE.DAT\"]");
  Put(dir + "/extra/EXTRA.TXT", testing_support::Text(200, 7));
  // The second input has an absolute path, which the printed settings must mark as tied to this
  // machine.
  WriteText(file, ReadText(file) + "[[files]]\nfrom = \"" + dir + "/extra\"\ninto = \"EXTRA\"\n");
  Result built = VexapackIn(Root(), {"build", "-q", "-f", file, "--maker", "(C) Line", "--rename", "--required-kb", "900"});
  ASSERT_EQ(built.code, 0) << built.err;
  // Must repeat the options of the build above exactly, since the printed settings are compared
  // with what that build wrote.
  Result shown = VexapackIn(Root(), {"build", "-f", file, "--maker", "(C) Line", "--rename", "--required-kb", "900",
                                  "--show-settings"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("# a path that leaves the product file's folder\nnotice = \"../NOTICE.TXT\"\n"),
            std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("# an absolute path: the file builds the same only on this machine\nfrom = \"" + dir +
                           "/extra\"\n"),
            std::string::npos) << shown.out;
  // --rename is a single option on the command line but a key of each input in a file, so it is
  // printed inside the [[files]] table, next to the exclusion.
  EXPECT_NE(shown.out.find("from = \".\"\nexclude = [\"TABLE.DAT\"]\nrename = true\n"), std::string::npos)
      << shown.out;
  std::map<std::string, std::string> first = Tree(dir + "/b");
  // More than one file, so the round trip covers a volume set and not just one installer.
  ASSERT_GT(first.size(), 1u);
  // The printed settings name the same output folder, so it is emptied to keep the first build's
  // volumes from passing for the second's.
  fs::remove_all(dir + "/b");
  fs::create_directories(dir + "/b");
  // Goes beside the original file because its relative paths start from there. That is also inside
  // the folder being packed, so the equal trees show that the product file stays out under another
  // name too.
  WriteText(product + "/shown.toml", shown.out);
  Result again = VexapackIn(dir, {"build", "-q", "-f", "product/shown.toml"});
  ASSERT_EQ(again.code, 0) << again.err << shown.out;
  EXPECT_TRUE(first == Tree(dir + "/b"));

  // A host name that is not UTF-8 has no TOML string: refused, not shown
  // (where names can be such bytes).
  if (!os::NamesAreBytes()) return;
  // E9 is é in Latin-1. In UTF-8 it opens a sequence of three bytes, and with none following the
  // name is not valid text.
  std::string latin1 = dir + "/caf\xe9";
  Put(latin1 + "/A.TXT", testing_support::Text(10, 8));
  Result unshown = testing_support::Vexapack({"build", "--show-settings", "-o", dir + "/c.exe", latin1});
  EXPECT_EQ(unshown.code, 64);
  // Nothing at all is printed, so a redirected output cannot hold half a product file.
  EXPECT_EQ(unshown.out, "");
  EXPECT_EQ(unshown.err, "vexapack: --show-settings: from " + dir + "/caf\\xE9: not UTF-8 text, which a product "
                         "file cannot hold\n");
}

// Each case is one broken file with the start of the message it must give. A fault in a key points
// at the key and a fault in a value at the value: in "jobs = 0" the value begins at column 8.
TEST_F(ProductFile, EachFaultIsOneLineWithItsPlaceAndNothingIsWritten) {
  const std::string head = "[build]\nstub = \"../STUB.EXE\"\noutput = \"../b/INSTALL.EXE\"\n";
  const std::string files = "[[files]]\nfrom = \".\"\n";
  struct Case {
    // The fault is what follows "vexa.toml:" and is matched as a beginning, so a case may stop
    // before the wording it does not want to fix, as the default-dir one does after its colon.
    std::string text, fault;
  } cases[] = {
      {"[product\nname = \"X\"\n", "1:9: Error while parsing table header: expected ']', saw '\\n'"},
      {"[product]\nname = \"X\"\nname = \"Y\"\n", "3:8: Error while parsing key-value pair: cannot redefine existing "
                                                  "string 'name'"},
      {"[product]\nconfg-program = \"SETUP.EXE\"\n" + files,
       "2:1: unknown key \"confg-program\" (did you mean \"config-program\"?)"},
      {"[product]\nversion = \"1\"\noutput = \"x\"\n" + files,
       "3:1: unknown key \"output\" in [product] (it belongs in [build])"},
      {head + files + "bogus = 1\n", "6:1: unknown key \"bogus\" in [[files]] (the keys are from, into, exclude, "
                                     "rename)"},
      {"[prodcut]\n" + files, "1:2: unknown key \"prodcut\" (did you mean \"product\"?)"},
      {"name = \"X\"\n" + files, "1:1: unknown key \"name\" above the tables (it belongs in [product])"},
      {head + "jobs = \"4\"\n" + files, "4:8: jobs: an integer is expected here, not a string"},
      {head + "checksums = \"no\"\n" + files, "4:13: checksums: true or false is expected here, not a string"},
      {"[product]\nname = 7\n" + files, "2:8: name: a string is expected here, not an integer"},
      {head + "jobs = 0\n" + files, "4:8: jobs: '0' is out of range (1 to 1024)"},
      {head + "disk = 1000\n" + files,
       "4:8: disk: '1000' is no floppy size: 360, 720, 1200, 1440 or 2880 (KB)"},
      {head + "volume-size = \"12Q\"\n" + files, "4:15: volume-size: not a size: give bytes, or a number with K or M"},
      {head + "date = \"1994-02-30T00:00:00\"\n" + files, "4:8: date: '1994-02-30T00:00:00' is not a date YYYY-MM-DDTHH:MM:SS "
                                                               "from 1980 to 2107"},
      {head + "date = 1994-08-23\n" + files, "4:8: date: a local date and time (1994-08-23T10:51:14) or a string is "
                                               "expected here, not a date without a time"},
      {head + "compression = \"zip\"\n" + files,
       "4:15: compression \"zip\": it is \"best\", \"fast\", \"store\" or \"compress\""},
      {head + "disk = 1440\nvolume-size = \"1M\"\n" + files,
       "5:15: disk and volume-size: a volume set is cut for floppies or by a size, not both"},
      {head + "reserve = 10\n" + files, "4:11: reserve: it keeps bytes free on disk 1, and needs disk"},
      {"[product]\ndefault-dir = \"C:\\\\MY GAMES\"\n" + head + files,
       "2:15: default-dir \"C:\\MY GAMES\": "},
      {"[product]\nconfig-program = \"SETUP.TXT\"\n" + head + files,
       "2:18: config-program 'SETUP.TXT': not a program's name: it must end in .EXE or .COM; or none"},
      {"[product]\nversion = \"2\"\nname = \"" + std::string(60, 'N') + "\"\n" + head + files,
       "3:8: name '" + std::string(60, 'N') + "': is 60 characters; it holds at most "},
      {head + "[[files]]\nfrom = \"../missing\"\n",
       "5:8: from \"../missing\": there is no such file or folder\n"},
      {head + "[[files]]\nfrom = \"\"\n", "5:8: from: an empty path; \".\" is the product file's folder"},
      {head + files + "into = \"A LONG FOLDER\"\n", "6:8: into \"A LONG FOLDER\": 'A LONG FOLDER' is not a DOS 8.3 "
                                                    "name"},
      {head + "[[files]]\ninto = \"DATA\"\n", "4:1: [[files]]: from is missing: the file or folder this entry packs"},
      {head + "[files]\nfrom = \".\"\n", "4:1: files: one table per input, [[files]], is expected here, not a table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(file, c.text);
    Result r = VexapackIn(product, {"build", "-q"});
    EXPECT_EQ(r.code, 64);
    // rfind with position 0 can match only at the start, so this reads as "begins with".
    EXPECT_EQ(r.err.rfind("vexa.toml:" + c.fault, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // SetUp made b/ and the files that name an output point there, so it must still be empty.
    EXPECT_TRUE(Tree(dir + "/b").empty());
  }
  // Read with a limit: a larger file is refused before it is parsed.
  WriteText(file, head + files + std::string(300 * 1024, '#') + "\n");
  Result large = VexapackIn(product, {"build"});
  EXPECT_EQ(large.code, 64);
  // The message has no line or column, since the file was never parsed, and it starts with the
  // first digits of the size in bytes.
  EXPECT_EQ(large.err.rfind("vexa.toml: is 307", 0), 0u) << large.err;
}

}  // namespace
