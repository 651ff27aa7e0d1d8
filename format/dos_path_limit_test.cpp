/*
 * Checks the path length counted from the root, and the verdict drawn from it, on both sides of
 * the 64-character limit.
 */
#include "format/dos_path_limit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DosPathLimit, AFolderBelowADirectoryCountsItsPathFromTheRoot) {
  // A base of 1 is the root, whose path already ends in a separator, so 1 + 63 gives 64. Any
  // longer base needs one more: 15 + 1 + 48 is 64.
  struct Case {
    int32_t base;
    std::string folder;
    int32_t fromRoot;
    bool fits;
  } cases[] = {
      {1, "A", 2, true},                             // \A
      {1, std::string(63, 'X'), 64, true},           // the root and 63 characters
      {1, std::string(64, 'X'), 65, false},
      {15, "SOUND", 21, true},                       // \GAMES\VEXADEMO\SOUND
      {15, std::string(48, 'X'), 64, true},
      {15, std::string(49, 'X'), 65, false},
      {64, "\\", 64, true},                          // the directory itself
      {65, "\\", 65, false},
      {0, "A", 2, false},                            // the directory's path unknown
      {-1, "\\", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " " + c.folder);
    int32_t n = static_cast<int32_t>(c.folder.size());
    EXPECT_EQ(FolderPathFromRoot(c.base, c.folder.data(), n), c.fromRoot);
    // Bases of 0 and -1 still yield a number above; only this call turns them down.
    EXPECT_EQ(FolderFitsDosPath(c.base, c.folder.data(), n), c.fits);
  }
}

}  // namespace
