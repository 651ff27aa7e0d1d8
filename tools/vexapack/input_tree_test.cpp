// vexapack build's names: every bad name at once, renaming, exclusion, the
// dry run and symbolic links.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host_common/os/os.h"
#include "tests/test_machine.h"
#include "tests/tool_process.h"

namespace {

using testing_support::Bytes;
using Result = testing_support::ProcessResult;
using testing_support::Vexapack;

// A symbolic link at path to target: 0, or -1 where none can be made.
int Symlink(const std::string& target, const std::string& path) {
  // Taking an error_code keeps create_symlink from throwing, so a host without links shows up as
  // -1 and the caller can skip or assert.
  std::error_code ec;
  std::filesystem::create_symlink(target, path, ec);
  return ec ? -1 : 0;
}

// True where the file system takes symbolic links (not on Windows, where
// std::filesystem makes none).
bool HostHasSymbolicLinks() {
  // The link is made to a name that need not exist, since only the making of it is probed and
  // nothing follows it.
  std::string dir = testing_support::ScratchDir();
  return Symlink("TARGET", dir + "/LINK") == 0;
}

// A macro and not a function because GTEST_SKIP returns from the function it stands in: it has to
// expand in the test's own body to end the test.
#define SKIP_WITHOUT_SYMBOLIC_LINKS() \
  if (!HostHasSymbolicLinks()) GTEST_SKIP() << "no symbolic links on this host"

// Make puts inputs under dir, Build packs them into one fixed installer, out/I.EXE, and Extracted
// and Names unpack that same file. They therefore describe the latest build that succeeded, and a
// test has to build before it calls them.
struct NamesTest : testing_support::BuildFolders {
  // Makes the parent folders as needed. The seed of the contents is the length of the relative
  // name, so p/A.TXT and p/b.txt, both 7 characters, get the same seed; a test that must tell
  // files apart gives them different sizes.
  std::string Make(const std::string& relative, size_t size = 10) {
    std::string path = dir + "/" + relative;
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    testing_support::WriteFile(path, testing_support::Text(size, static_cast<uint32_t>(relative.size())));
    return path;
  }
  // The fixed options come first and args after them, so a test may add options as well as inputs.
  // Since -o is among the fixed ones, a run without an output has to call Vexapack itself.
  Result Build(std::vector<std::string> args) {
    std::vector<std::string> all = {"build", "-o", out + "/I.EXE", "--stub", stub};
    all.insert(all.end(), args.begin(), args.end());
    return Vexapack(all);
  }
  // The names extracted from the installer just built, with contents.
  std::map<std::string, std::string> Extracted() {
    std::string to = testing_support::ScratchDir();
    Result r = Vexapack({"extract", out + "/I.EXE", "-C", to});
    // EXPECT and not ASSERT, as gtest's ASSERT macros return nothing and cannot stand in a
    // function that returns a value.
    EXPECT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> files;
    // Only one level is listed and each entry is read as a file, so this suits installers without
    // folders.
    for (const auto& e : std::filesystem::directory_iterator(to)) {
      Bytes b = testing_support::ReadFile(e.path().string());
      files[e.path().filename().string()] = std::string(b.begin(), b.end());
    }
    return files;
  }
  // The names come out of a std::map, hence sorted by their bytes whatever order they were packed
  // in; expected lists have to be sorted likewise.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& f : Extracted()) names.push_back(f.first);
    return names;
  }
};

// Each line ends at its newline, which is dropped, and text after the last newline is left out:
// "a\nb" gives only "a".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
  return lines;
}

TEST_F(NamesTest, EveryBadNameIsReportedAtOnce) {
  // Among the names: a device's and a control code, which Windows gives no file.
  if (!os::NamesAreBytes()) GTEST_SKIP() << "names such as con.txt and ESC name no file on this host";
  Make("p/README.TXT");
  Make("p/long file name.txt");
  Make("p/notes.markdown");
  Make("p/con.txt");
  // Spelled differently on the host, this and p/README.TXT both become README.TXT in DOS. Both go
  // into the top folder, and the later input is the one reported.
  Make("q/readme.txt");
  Result r = Build({dir + "/p", dir + "/q"});
  EXPECT_EQ(r.code, 1);
  std::vector<std::string> lines = Lines(r.err);
  // An ASSERT, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 4u) << r.err;
  // rfind with position 0 matches only at the start of the line, so this compares a prefix and
  // leaves the rest of the message free. The faults come in name order, not in the order the files
  // were made.
  EXPECT_EQ(lines[0].rfind(dir + "/p/con.txt: the DOS device name CON", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(dir + "/p/long file name.txt: not a DOS 8.3 name", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(dir + "/p/notes.markdown: not a DOS 8.3 name", 0), 0u) << lines[2];
  // A user who does not know --rename learns of it.
  EXPECT_EQ(lines[3], dir + "/q/readme.txt: has the same DOS name README.TXT as " + dir +
                            "/p/README.TXT; --rename gives it a short name");
  EXPECT_TRUE(testing_support::Names(out).empty());
}

TEST_F(NamesTest, RenamePrintsTheMapAndPacksTheShortNames) {
  // Among the names: a device's and a control code, which Windows gives no file.
  if (!os::NamesAreBytes()) GTEST_SKIP() << "names such as con.txt and ESC name no file on this host";
  // Every file gets a size of its own, 11 to 16, by which the extracted files show which host file
  // ended up under which short name.
  Make("p/README.TXT", 11);
  Make("p/long file name.txt", 12);
  Make("p/long file other.txt", 13);
  Make("p/con.txt", 14);
  Make("q/readme.txt", 15);
  Make("q/clear\x1b[2J.txt", 16);  // shown escaped, never sent to the terminal
  Result r = Build({"--rename", dir + "/p", dir + "/q"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Only names that needed a new one are listed, so p/README.TXT is absent. Both long names
  // shorten to LONGFI and are told apart by ~1 and ~2. The third leaves out the control code and
  // the bracket, which gives CLEAR2J, cut to the six characters CLEAR2 before ~1.
  EXPECT_EQ(r.out, dir + "/p/con.txt -> CON~1.TXT\n" + dir + "/p/long file name.txt -> LONGFI~1.TXT\n" + dir +
                       "/p/long file other.txt -> LONGFI~2.TXT\n" + dir + "/q/clear\\x1B[2J.txt -> CLEAR2~1.TXT\n" +
                       dir + "/q/readme.txt -> README~1.TXT\n");
  auto files = Extracted();
  // Counted before the lookups below, because operator[] on a map adds an empty entry for a name
  // that is missing.
  EXPECT_EQ(files.size(), 6u);
  EXPECT_EQ(files["LONGFI~1.TXT"].size(), 12u);
  EXPECT_EQ(files["README.TXT"].size(), 11u);
  EXPECT_EQ(files["README~1.TXT"].size(), 15u);
  EXPECT_EQ(files["LONGFI~2.TXT"].size(), 13u);
  // The same inputs give the same installer.
  Bytes first = testing_support::ReadFile(out + "/I.EXE");
  // This build writes to the same I.EXE, so the bytes of the first one had to be read before it.
  ASSERT_EQ(Build({"--rename", dir + "/p", dir + "/q"}).code, 0);
  EXPECT_EQ(testing_support::ReadFile(out + "/I.EXE"), first);
}

TEST_F(NamesTest, ExcludeLeavesMatchingFilesAndFoldersOut) {
  // SUB is excluded in every case because Names reads a flat folder only. In the third case the
  // globs meet the host's spelling: a.* takes a.bak but not A.TXT, which stays, and *.BAK does not
  // match a.bak by itself.
  struct Case {
    const char* what;
    std::vector<std::string> excludes;
    std::vector<std::string> names;
  } cases[] = {
      {"nothing excluded but the subfolder", {"SUB"}, {"A.BAK", "A.TXT", "B.TXT", "TMP"}},
      {"a name glob", {"SUB", "*.bak"}, {"A.TXT", "B.TXT", "TMP"}},
      {"several globs, case as on the host", {"SUB", "*.BAK", "tmp", "a.*"}, {"A.TXT", "B.TXT"}},
      {"a path inside the folder", {"SUB", "b.txt"}, {"A.BAK", "A.TXT", "TMP"}},
      {"a file given", {"SUB", "x.dat"}, {"A.BAK", "A.TXT", "B.TXT", "TMP"}},
  };
  Make("p/A.TXT");
  Make("p/a.bak");
  Make("p/b.txt");
  Make("p/tmp");
  Make("p/SUB/C.TXT");
  Make("x.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args;
    for (const std::string& e : c.excludes) {
      args.push_back("--exclude");
      args.push_back(e);
    }
    args.push_back(dir + "/p");
    args.push_back(dir + "/x.dat");
    Result r = Build(args);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> names = Names();
    // X.DAT is given in every case but concerns only the last one, so the others drop it before
    // comparing. In the last it is kept in, and the comparison fails if the exclusion did not
    // reach a file given by itself.
    if (std::string(c.what) != "a file given") {
      names.erase(std::remove(names.begin(), names.end(), "X.DAT"), names.end());
    }
    EXPECT_EQ(names, c.names);
  }
  // Without excluding it, the subfolder goes in as a folder.
  ASSERT_EQ(Build({dir + "/p"}).code, 0);
  EXPECT_NE(Vexapack({"list", out + "/I.EXE"}).out.find("SUB\\C.TXT"), std::string::npos);
}

TEST_F(NamesTest, DryRunListsWhatWouldBePackedAndWritesNothing) {
  SKIP_WITHOUT_SYMBOLIC_LINKS();
  Make("p/TEXT.TXT", 40000);
  std::string random = dir + "/p/RANDOM.DAT";
  // Patterned bytes that do not shrink, so that the listing has a stored row beside the compressed
  // ones.
  testing_support::WriteFile(random, testing_support::Pattern(5000, 1));
  ASSERT_EQ(Symlink("TEXT.TXT", (dir + "/p/LINK.TXT").c_str()), 0);
  // With an output named and without one: a dry run needs none.
  for (const std::vector<std::string>& output : {std::vector<std::string>{"-o", out + "/I.EXE"}, {}}) {
    std::vector<std::string> args = {"build", "--stub", stub, "--dry-run", dir + "/p"};
    // The output goes in after the command word, which has to stay first; the empty list inserts
    // nothing.
    args.insert(args.begin() + 1, output.begin(), output.end());
    Result r = Vexapack(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The link counts as a full copy of its target: 40000 + 5000 + 40000 = 85000 bytes. In 4 KB
    // clusters that is 10 + 2 + 10, or 88K.
    EXPECT_EQ(r.out,
              "DOS path                      Size  Packing\n"
              "LINK.TXT                     40000  compressed  -> TEXT.TXT\n"
              "RANDOM.DAT                    5000  stored\n"
              "TEXT.TXT                     40000  compressed\n"
              "3 files, 85000 bytes; required space 88K; nothing written (dry run)\n");
    EXPECT_TRUE(testing_support::Names(out).empty());
  }
  // Without an output, a fault that would name it names the tool.
  Result big = Vexapack({"build", "--stub", stub, "--store", "--dry-run", Make("big/BIG.DAT", 1048400)});
  // With --store the 1048400 bytes cannot shrink, so the payload passes the limit, and a dry run
  // has to fail on that just as a real build would.
  EXPECT_EQ(big.code, 1);
  EXPECT_EQ(big.err.rfind("vexapack: the payload is 42 bytes too large for the MZ header", 0), 0u) << big.err;
}

TEST_F(NamesTest, SymbolicLinksToFilesArePackedAsTheFileOthersRefusedByName) {
  SKIP_WITHOUT_SYMBOLIC_LINKS();
  Make("p/REAL.TXT", 21);
  ASSERT_EQ(Symlink("REAL.TXT", (dir + "/p/LINK.TXT").c_str()), 0);
  // GIVEN.TXT reaches its file through this second link, so a link in the middle of a path is
  // followed too. The link points at the folder that holds it, but is not itself among the inputs
  // and is never walked.
  ASSERT_EQ(Symlink(dir.c_str(), (dir + "/x").c_str()), 0);
  ASSERT_EQ(Symlink("x/p/REAL.TXT", (dir + "/GIVEN.TXT").c_str()), 0);
  ASSERT_EQ(Build({dir + "/p", dir + "/GIVEN.TXT"}).code, 0);
  auto files = Extracted();
  // The count comes first: two names both missing from the map would compare equal below.
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files["LINK.TXT"], files["REAL.TXT"]);
  EXPECT_EQ(files["GIVEN.TXT"], files["REAL.TXT"]);

  // A link to a folder goes in as that folder, and the dry run says so.
  Make("data/D.TXT", 7);
  std::string linked = dir + "/linked";
  std::filesystem::create_directories(linked);
  ASSERT_EQ(Symlink((dir + "/data").c_str(), (linked + "/SUB").c_str()), 0);
  Result dry = Build({"--store", "--dry-run", linked});
  ASSERT_EQ(dry.code, 0) << dry.err;
  // The newline and the space around it pin this to the folder's own row; SUB\D.TXT would not
  // match.
  EXPECT_NE(dry.out.find("\nSUB\\ "), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("folder      -> " + dir + "/data\nSUB\\D.TXT "), std::string::npos) << dry.out;

  // Both targets are relative to the folder of the link, so BAD.TXT, the link's own name, makes it
  // point at itself.
  struct Bad {
    const char* what;
    std::string target, fault;
  } bad[] = {
      {"points nowhere", "MISSING.TXT", "is a symbolic link that points nowhere (-> MISSING.TXT)"},
      {"a loop", "BAD.TXT", "is a symbolic link in a loop (-> BAD.TXT)"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    // The index of the case names the folder, q-0 and q-1, so that each run meets one fault only.
    std::string q = dir + "/q-" + std::to_string(&b - bad);
    std::filesystem::create_directories(q);
    // A sound file beside the bad link leaves something to pack, and the link's fault is then the
    // whole of the error output compared below.
    testing_support::WriteFile(q + "/OK.TXT", testing_support::Text(5, 1));
    ASSERT_EQ(Symlink(b.target.c_str(), (q + "/BAD.TXT").c_str()), 0);
    Result r = Build({q});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, q + "/BAD.TXT: " + b.fault + "\n");
  }
}

// A fault of an entry does not hide the faults behind it: one run names
// them all, names first, whichever comes first in the tree.
TEST_F(NamesTest, EveryFaultOfATreeIsReportedAtOnce) {
  SKIP_WITHOUT_SYMBOLIC_LINKS();
  Make("p/A.TXT");
  ASSERT_EQ(Symlink("MISSING.TXT", (dir + "/p/B.TXT").c_str()), 0);
  Make("p/c long.txt");
  Make("p/sub/d long.txt");
  // Read from p/sub, ".." is p, the folder being walked; following it would go round without end.
  ASSERT_EQ(Symlink("..", (dir + "/p/sub/UP").c_str()), 0);
  ASSERT_EQ(Symlink("NOWHERE", (dir + "/GONE.TXT").c_str()), 0);
  Make("q/e long.txt");
  // GONE.TXT stands between the folders so that the order is put to the test: the bad name in q,
  // the last input, still has to come before the link faults of p and GONE.TXT. Within each group
  // the faults keep the order of the walk.
  Result r = Build({dir + "/p", dir + "/GONE.TXT", dir + "/q"});
  EXPECT_EQ(r.code, 1);
  std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 6u) << r.err;
  EXPECT_EQ(lines[0].rfind(dir + "/p/c long.txt: not a DOS 8.3 name", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind(dir + "/p/sub/d long.txt: not a DOS 8.3 name", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind(dir + "/q/e long.txt: not a DOS 8.3 name", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], dir + "/p/B.TXT: is a symbolic link that points nowhere (-> MISSING.TXT)");
  EXPECT_EQ(lines[4], dir + "/p/sub/UP: is a symbolic link to a folder that holds it (a loop)");
  EXPECT_EQ(lines[5], dir + "/GONE.TXT: is a symbolic link that points nowhere (-> NOWHERE)");
  EXPECT_TRUE(testing_support::Names(out).empty());
}

TEST_F(NamesTest, ATreeGoesInTopFilesFirstThenEachFolderInNameOrder) {
  Make("game/README.TXT", 5000);
  Make("game/sound/SB.DRV", 100);
  Make("game/drivers/sb16/SB16.DRV", 200);
  Make("game/drivers/GUS.DRV", 300);
  Make("game/data/maps/E1M1.MAP", 400);
  Make("game/data1/X.DAT", 500);
  // Nothing lies in it, so it can reach the installer only as a folder in its own right.
  std::filesystem::create_directories(dir + "/game/empty");
  Make("GAME.EXE", 600);
  ASSERT_EQ(Build({"--store", dir + "/game", dir + "/GAME.EXE"}).code, 0);
  Result list = Vexapack({"list", out + "/I.EXE"});
  ASSERT_EQ(list.code, 0) << list.err;
  std::vector<std::string> rows;
  // The first word tells the rows apart: a file's has a dot, a folder's ends in a backslash, and
  // headings and totals have neither.
  for (const std::string& line : Lines(list.out)) {
    std::string first = line.substr(0, line.find(' '));
    if (first.find('.') != std::string::npos || first.back() == '\\') rows.push_back(first);
  }
  // Folders in the order of their components: DATA\MAPS before DATA1.
  EXPECT_EQ(rows, (std::vector<std::string>{"README.TXT", "GAME.EXE", "DATA\\", "DATA\\MAPS\\",
                                            "DATA\\MAPS\\E1M1.MAP", "DATA1\\", "DATA1\\X.DAT", "DRIVERS\\",
                                            "DRIVERS\\GUS.DRV", "DRIVERS\\SB16\\", "DRIVERS\\SB16\\SB16.DRV",
                                            "EMPTY\\", "SOUND\\", "SOUND\\SB.DRV"}))
      << list.out;
  // The columns stay in line behind the longest DOS path: each file's size
  // ends where the heading "Size" ends.
  std::vector<std::string> listed = Lines(list.out);
  auto heading = std::find_if(listed.begin(), listed.end(), [](const std::string& l) { return l.rfind("Name ", 0) == 0; });
  ASSERT_NE(heading, listed.end());
  size_t sizeEnd = heading->find("Size") + 4;
  for (const std::string& line : listed)
    if (line.find(" stored ") != std::string::npos) {
      // From the inside out: the space after the path, the first digit of the size, then the space
      // after its last digit, which is where the size ends.
      EXPECT_EQ(line.find(' ', line.find_first_not_of(' ', line.find(' '))), sizeEnd) << line;
    }
  // Seven files in 4 KB clusters (8 + 6 x 4 KB), and a cluster for each of
  // the seven folders.
  EXPECT_NE(list.out.find("Required space:    60K"), std::string::npos) << list.out;
  // A folder that holds only folders or nothing counts as well: DATA, DATA\MAPS, DATA1, DRIVERS,
  // DRIVERS\SB16, EMPTY and SOUND.
  EXPECT_NE(list.out.find("7 files, 7 folders, "), std::string::npos) << list.out;
  EXPECT_EQ(Vexapack({"verify", out + "/I.EXE"}).code, 0);
  std::string to = testing_support::ScratchDir();
  Result extracted = Vexapack({"extract", out + "/I.EXE", "-C", to});
  ASSERT_EQ(extracted.code, 0) << extracted.err;
  for (const char* path : {"README.TXT", "GAME.EXE", "DATA/MAPS/E1M1.MAP", "DATA1/X.DAT", "DRIVERS/GUS.DRV",
                           "DRIVERS/SB16/SB16.DRV", "SOUND/SB.DRV"})
    EXPECT_TRUE(testing_support::Exists(to + "/" + path)) << path;
  EXPECT_TRUE(std::filesystem::is_directory(to + "/EMPTY"));
  // A folder given lends its contents and not its name, so GUS.DRV lands at the top and only SB16
  // remains a folder.
  Result dry = Build({"--store", "--dry-run", dir + "/game/drivers"});
  ASSERT_EQ(dry.code, 0) << dry.err;
  // Two files of one 4 KB cluster each and one for the folder make the 12K.
  EXPECT_EQ(dry.out,
            "DOS path                      Size  Packing\n"
            "GUS.DRV                        300  stored\n"
            "SB16\\                               folder\n"
            "SB16\\SB16.DRV                  200  stored\n"
            "2 files, 500 bytes; required space 12K; nothing written (dry run)\n");
}

}  // namespace
