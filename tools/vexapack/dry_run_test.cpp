// vexapack build --dry-run's listing: its columns stay in line for any size
// and path, and a link target is shown as the tools show any host path.
#include "tools/vexapack/dry_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/stream_capture.h"

namespace {

// Returns what WriteDryRun prints, so a test can compare the whole listing as one string.
std::string DryRun(const vexapack::InputTree& tree, const pack::Payload& payload) {
  return testing_support::Captured([&](std::FILE* out) { vexapack::WriteDryRun(tree, payload, out); });
}

// Only the size is set, with no content, so a file of over a gigabyte costs the test no memory.
pack::PayloadFile File(const std::string& name, int64_t size, bool compress) {
  pack::PayloadFile f;
  f.name = name;
  f.size = size;
  f.compress = compress;
  return f;
}

TEST(DryRunTest, ColumnsFitTheWidestSizeAndPath) {
  vexapack::InputTree tree;
  // The first folder has an empty DOS path and so gets no row of its own. The escape character in
  // the link target must come out as the visible text \x1B.
  tree.folders.push_back({{}, "", "", {{"/p/HUGE.DAT", "HUGE.DAT", "/big/\x1b[2Jhuge"}, {"/p/A.TXT", "A.TXT", ""}}});
  tree.folders.push_back({{"DATA", "MAPS", "LEVELS", "AREA1"}, "/p/DATA/MAPS/LEVELS/AREA1", "", {{"", "FIRST.MAP", ""}}});
  pack::Payload payload;
  payload.requiredKb = 1205660;
  pack::PayloadFile folder;
  folder.folder = true;
  // The records stand in the order of the tree's files. The longest path has 32 characters and the
  // largest size 10 digits, both past the minimum widths of 24 and 9.
  payload.files = {File("HUGE.DAT", 1234567890, false), File("A.TXT", 7, true), folder, File("FIRST.MAP", 3, true)};
  EXPECT_EQ(DryRun(tree, payload),
            "DOS path                               Size  Packing\n"
            "HUGE.DAT                         1234567890  stored      -> /big/\\x1B[2Jhuge\n"
            "A.TXT                                     7  compressed\n"
            "DATA\\MAPS\\LEVELS\\AREA1\\                      folder\n"
            "DATA\\MAPS\\LEVELS\\AREA1\\FIRST.MAP          3  compressed\n"
            "3 files, 1234567900 bytes; required space 1205660K; nothing written (dry run)\n");
}

}  // namespace
