// vexapack web, run as a user runs it: what the folder holds, names that
// need escaping, a page replaced, and every refusal. The page in a real
// browser is tests/web/.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;

// Takes the whole byte range, zeros included, so it serves for comparing the PNG and the
// WebAssembly as well as for searching the HTML.
std::string Text(const std::string& path) {
  Bytes b = testing_support::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Every file below dir, relative, sorted.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).string());
  // The iterator gives no fixed order, so a comparison with a literal list needs the sort. It goes
  // by byte value: capitals come first, which puts INSTALL.EXE before emulators/.
  std::sort(files.begin(), files.end());
  return files;
}

// Gives each test a scratch folder with a small single installer in it. The members are
// initialised in the order they are declared, so dir has to stay above installer, which is built
// from it.
struct WebTest : ::testing::Test {
  std::string dir = testing_support::ScratchDir();
  std::string emulator = testing_support::ToolPath("dos/emulators");
  std::string installer = dir + "/INSTALL.EXE";
  Bytes installerBytes;

  void SetUp() override {
    // The skip returns from SetUp at once and gtest then leaves out the test body, so no test runs
    // without its installer.
    if (!fs::exists(emulator + "/wdosbox.wasm")) GTEST_SKIP() << "npm ci has not run: no DOSBox for the page";
    pack::Payload p;
    p.files = {testing_support::DatedFile("README.TXT", testing_support::Text(4000, 1))};
    installerBytes = testing_support::Installer(p);
    testing_support::WriteFile(installer, installerBytes);
  }

  // The first picture of vexarun --png for a run that types Esc at once.
  std::string Welcome(const std::string& exe) {
    // The expected picture is made without vexapack. The options match those WelcomePicture
    // passes, except that exe runs from where it lies and no A: is named, so equal pictures also
    // show that copying the installer to a scratch A: leaves its screen unchanged.
    std::string run = dir + "/welcome-run";
    fs::create_directories(run + "/c");
    testing_support::WriteFile(run + "/keys.txt", Bytes{'E', 'S', 'C', '\n'});
    testing_support::RunProcess({testing_support::ToolPath("vexarun"), "--keys", run + "/keys.txt", "--screens", run + "/s", "--png",
                       "--drive", "C=" + run + "/c", "--start", "C:\\", exe});
    return Text(run + "/s/0001.png");
  }
};

TEST_F(WebTest, FolderHoldsThePageTheInstallerDosboxAndItsLicence) {
  // The serve command is looked for with this path bare, so the path may hold only characters that
  // ShellWord passes without quoting.
  std::string site = dir + "/site";
  Result r = Vexapack({"web", "-o", site, installer});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // A server for this machine only.
  EXPECT_NE(r.out.find("\n    python3 -m http.server --bind 127.0.0.1 -d " + site + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not from file://"), std::string::npos) << r.out;
  // The list is exact: a stray file in the page fails it just as a missing one does.
  EXPECT_EQ(Files(site), (std::vector<std::string>{"INSTALL.EXE", "emulators/emulators.js", "emulators/wdosbox.js",
                                                   "emulators/wdosbox.wasm", "index.html", "licenses/README.txt",
                                                   "licenses/emulators-LICENSE.txt", "screen.png", "vexa-page.js"}));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole installer.
  EXPECT_TRUE(testing_support::ReadFile(site + "/INSTALL.EXE") == installerBytes);
  // The notice in licenses/README.txt calls these files unchanged from the npm package, so they
  // must match byte for byte.
  for (const char* name : {"emulators.js", "wdosbox.js", "wdosbox.wasm"})
    EXPECT_EQ(Text(site + "/emulators/" + name), Text(emulator + "/" + name)) << name;
  std::string licence = Text(site + "/licenses/emulators-LICENSE.txt");
  EXPECT_NE(licence.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
  EXPECT_NE(licence.find("Version 2, June 1991"), std::string::npos);
  EXPECT_NE(Text(site + "/licenses/README.txt").find("GPL-2.0"), std::string::npos);
  EXPECT_EQ(Text(site + "/screen.png"), Welcome(installer));

  std::string page = Text(site + "/index.html");
  for (const char* part : {"data-installer=\"INSTALL.EXE\"", "href=\"INSTALL.EXE\" download",
                           "src=\"screen.png\"", "src=\"emulators/emulators.js\"", "src=\"vexa-page.js\""})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // Groups the digits by hand, "48213" becoming "48,213". One comma is right for four to six
  // digits only, so the fixture's installer has to stay within that size.
  std::string size = std::to_string(installerBytes.size());
  size.insert(size.size() - 3, ",");
  EXPECT_NE(page.find("(" + size + " bytes)"), std::string::npos) << size;
  // Filled leaves a mark alone when its key is not in the map, so a remaining "{{" means the
  // template asks for a value WriteFolder does not give.
  EXPECT_EQ(page.find("{{"), std::string::npos);
  // Nothing the page or its script names is outside the folder.
  for (const std::string& file : {site + "/index.html", site + "/vexa-page.js"}) {
    std::string text = Text(file);
    EXPECT_FALSE(std::regex_search(text, std::regex("(https?:)?//[A-Za-z0-9]"))) << file;
  }
}

TEST_F(WebTest, NamesAreEscapedForHtmlAndUrls) {
  std::string odd = dir + "/A&B#1.EXE";
  testing_support::WriteFile(odd, installerBytes);
  ASSERT_EQ(Vexapack({"web", "-o", dir + "/site", odd}).code, 0);
  std::string page = Text(dir + "/site/index.html");
  // An attribute that holds the plain name needs only HTML escaping: & changes, # stays.
  EXPECT_NE(page.find("data-installer=\"A&amp;B#1.EXE\""), std::string::npos);
  // The link is percent-encoded first, & to %26 and # to %23, which leaves nothing for the HTML
  // escaping to change. A bare # would make the browser take "#1.EXE" as a fragment and ask for
  // the file "A&B".
  EXPECT_NE(page.find("href=\"A%26B%231.EXE\" download>Download A&amp;B#1.EXE</a>"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir + "/site/A&B#1.EXE"));
}

TEST_F(WebTest, TitleNamesTheProductByItsTextsOrElseTheFile) {
  // Without product texts (the fixture's installer) the file names it.
  ASSERT_EQ(Vexapack({"web", "-o", dir + "/plain", installer}).code, 0);
  EXPECT_NE(Text(dir + "/plain/index.html").find("<title>Try INSTALL.EXE in your browser</title>"), std::string::npos);

  std::string stub = dir + "/STUB.EXE";
  testing_support::WriteFile(stub, testing_support::StubWithTexts());
  testing_support::WriteFile(dir + "/README.TXT", testing_support::Text(100, 1));
  std::string named = dir + "/SETUP.EXE";
  // The & in the product name checks that the title is escaped too, and the expected "R&D Tools
  // 2.1" that the version follows the name.
  Result r = Vexapack({"build", "-o", named, "--stub", stub, "--product", "R&D Tools", "--product-version", "2.1",
                       dir + "/README.TXT"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Vexapack({"web", "-o", dir + "/site", named}).code, 0);
  std::string page = Text(dir + "/site/index.html");
  EXPECT_NE(page.find("<title>Try R&amp;D Tools 2.1 in your browser</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<h1>Try R&amp;D Tools 2.1 in your browser</h1>"), std::string::npos) << page;
}

TEST_F(WebTest, EarlierPageIsReplacedAndAnyOtherFolderRefused) {
  std::string site = dir + "/site";
  ASSERT_EQ(Vexapack({"web", "-o", site, installer}).code, 0);
  // The folder still holds vexa-page.js, so CheckOutput accepts it as an earlier page despite this
  // extra file, which then goes with the rest of the folder.
  testing_support::WriteFile(site + "/OLD.EXE", installerBytes);
  // MakeWebPage strips the trailing slash before it appends ".partXXXXXX". Otherwise the temporary
  // folder would lie inside the very folder that is removed before the rename.
  ASSERT_EQ(Vexapack({"web", "-o", site + "/", installer}).code, 0);
  EXPECT_FALSE(fs::exists(site + "/OLD.EXE"));
  EXPECT_TRUE(fs::exists(site + "/index.html"));

  fs::create_directories(dir + "/other");
  testing_support::WriteFile(dir + "/other/NOTES.TXT", Bytes(3, 'n'));
  testing_support::WriteFile(dir + "/plain", Bytes(3, 'p'));
  testing_support::WriteFile(dir + "/readme.txt", Bytes(3, 't'));
  testing_support::WriteFile(dir + "/install-program.exe", installerBytes);
  // Each fault is the start of the expected line. The fourth stops after the colon because the
  // reason for refusing the long name comes from DosFileName and is not pinned here.
  struct Case {
    std::string output, installer, fault;
  } cases[] = {
      {dir + "/other", installer, dir + "/other: holds other files"},
      {dir + "/plain", installer, dir + "/plain: is not a folder"},
      {dir + "/new", dir + "/readme.txt", dir + "/readme.txt: is not an installer"},
      {dir + "/new", dir + "/install-program.exe", dir + "/install-program.exe: "},
      {dir + "/new", dir + "/MISSING.EXE", dir + "/MISSING.EXE: cannot be read"},
  };
  for (const Case& c : cases) {
    Result r = Vexapack({"web", "-o", c.output, c.installer});
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.substr(0, c.fault.size()), c.fault) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Text(dir + "/other/NOTES.TXT"), "nnn");
  // The installer is read and its name checked before any folder is made, so these refusals leave
  // no output behind.
  EXPECT_FALSE(fs::exists(dir + "/new"));
  // The temporary folder is made beside the output, hence directly in dir, where a leftover from
  // any run above would show.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(WebTest, TheFolderAShellStandsInIsRefusedAndKept) {
  // An earlier page that also holds the installer, and a shell in it or
  // below it: replacing the folder would take the installer with it.
  std::string site = dir + "/site";
  ASSERT_EQ(Vexapack({"web", "-o", site, installer}).code, 0);
  // Puts a shell two levels below the page, so that "../.." leads back to it.
  fs::create_directories(site + "/licenses/old");
  struct Case {
    std::string cwd, output;
  } cases[] = {
      {site, "."},
      {site, site + "/"},
      {site + "/licenses/old", "../.."},
  };
  // All three outputs resolve to site. CheckOutput refuses when every component of that path also
  // begins the current folder's path, as .../site does for .../site/licenses/old.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd + " " + c.output);
    Result r = testing_support::RunProcess({"/bin/sh", "-c", "cd '" + c.cwd + "' && exec '" + testing_support::ToolPath("vexapack") +
                                                        "' web -o '" + c.output + "' '" + site + "/INSTALL.EXE'"});
    EXPECT_EQ(r.code, 1);
    // The message repeats the output as typed, "../.." for instance, not the resolved path.
    EXPECT_EQ(r.err, c.output + ": is the current folder or holds it; name the page's folder from outside it\n");
    EXPECT_TRUE(testing_support::ReadFile(site + "/INSTALL.EXE") == installerBytes);
    EXPECT_TRUE(fs::exists(site + "/index.html"));
  }
}

}  // namespace

namespace {

// Volume 1 of a set, renamed: the page carries the further volumes beside
// it under the names the installer looks for, links them and puts them on
// A:; a set with a volume missing gets no page.
TEST_F(WebTest, ASetsPageCarriesItsFurtherVolumes) {
  std::string product = dir + "/product", set = dir + "/set";
  fs::create_directories(product);
  fs::create_directories(set);
  // Stored, 250000 bytes are more than two volumes of 100K can hold, so the set runs to
  // INSTALL.003.
  testing_support::WriteFile(product + "/DATA.BIN", testing_support::Pattern(250000, 3));
  Result built = Vexapack({"build", "--store", "--volume-size", "100K", "-o", set + "/INSTALL.EXE", product});
  ASSERT_EQ(built.code, 0) << built.err;
  // Only volume 1 changes its name. The further volumes are named from the base name recorded in
  // the set, so they are still sought as INSTALL.NNN.
  fs::rename(set + "/INSTALL.EXE", set + "/SETUP.EXE");
  std::string site = dir + "/site";
  Result r = Vexapack({"web", "-o", site, set + "/SETUP.EXE"});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"SETUP.EXE", "INSTALL.002", "INSTALL.003"})
    EXPECT_TRUE(testing_support::ReadFile(site + "/" + name) ==
                testing_support::ReadFile(set + "/" + name)) << name;
  std::string page = Text(site + "/index.html");
  EXPECT_NE(page.find("data-volumes=\"INSTALL.002 INSTALL.003\""), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"INSTALL.003\" download>INSTALL.003</a>"), std::string::npos);
  // The welcome screen, as the installer shows it beside its volumes.
  EXPECT_EQ(Text(site + "/screen.png"), Welcome(set + "/SETUP.EXE"));

  fs::remove(set + "/INSTALL.003");
  // FindVolumes reports the missing volume before the output is touched, so no folder appears.
  r = Vexapack({"web", "-o", dir + "/other", set + "/SETUP.EXE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("INSTALL.003"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/other"));
}

// vexarun's exit code alone is not trusted: a page is made only when the
// picture it drew is there whole. vexapack is run from a folder of its own
// beside a vexarun that ends with 0 whatever it leaves.
TEST_F(WebTest, AWelcomeScreenThatIsNotThereWholeGivesNoPage) {
  std::string tools = dir + "/tools", picture = Welcome(installer);
  fs::create_directories(tools);
  fs::copy_file(testing_support::ToolPath("vexapack"), tools + "/vexapack");
  // The copied vexapack looks for vexarun in its own folder, but still needs the emulator's files,
  // which it finds through this link.
  fs::create_directory_symlink(testing_support::ToolPath("dos"), tools + "/dos");
  // Guards the cases below: from an empty picture, the whole and the cut one would be the same.
  ASSERT_GT(picture.size(), 100u);
  struct Case {
    const char* what;
    std::string left;  // the bytes left as 0001.png; "-" for none
    bool page;
  } cases[] = {
      {"the whole picture", picture, true},
      {"no picture", "-", false},
      {"an empty file", "", false},
      {"the picture cut short", picture.substr(0, picture.size() / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string made = dir + "/made.png", site = dir + "/site";
    // A page left by the case before would make the check that no page exists fail.
    fs::remove_all(site);
    if (c.left != "-") testing_support::WriteFile(made, Bytes(c.left.begin(), c.left.end()));
    else fs::remove(made);
    // vexarun --keys K --screens S ...: S is the fourth argument.
    std::string script = "#!/bin/sh\nmkdir -p \"$4\"\n[ -f '" + made + "' ] && cp '" + made + "' \"$4/0001.png\"\nexit 0\n";
    testing_support::WriteFile(tools + "/vexarun", Bytes(script.begin(), script.end()));
    // Without the execute bit the script could not start, and the refusals below would come for
    // that reason instead of for the picture.
    fs::permissions(tools + "/vexarun", fs::perms::owner_all);
    Result r = testing_support::RunProcess({tools + "/vexapack", "web", "-o", site, installer});
    if (c.page) {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(Text(site + "/screen.png"), picture);
    } else {
      EXPECT_EQ(r.code, 1);
      // The fault names the picture's place in the finished page, not in the temporary folder. No
      // reason in brackets follows the path, since the script writes nothing to its error output
      // in these cases.
      EXPECT_EQ(r.err, site + "/screen.png: the welcome screen could not be drawn by " + tools +
                           "/vexarun\n");
      EXPECT_FALSE(fs::exists(site));
    }
  }
}

}  // namespace
