#include "host_common/glob_match.h"

#include <gtest/gtest.h>

#if __has_include(<fnmatch.h>)
#include <fnmatch.h>
#define VEXA_HAVE_FNMATCH 1
#endif

namespace {

struct Case {
  const char* pattern;
  const char* text;
  bool pathname;
  bool matches;
};

// The same answers on every host; where the C library has fnmatch, they
// are its answers too (in the C locale the tools run in).
const Case kCases[] = {
    {"*.tmp", "a.tmp", false, true},       {"*.tmp", "a.tmp.bak", false, false},
    {"*.tmp", ".tmp", false, true},        {"*", "", false, true},
    {"?", "", false, false},               {"a?c", "abc", false, true},
    {"a?c", "a/c", false, true},           {"a?c", "a/c", true, false},
    {"a*c", "ab/xc", false, true},         {"a*c", "ab/xc", true, false},
    {"docs/*.txt", "docs/a.txt", true, true}, {"docs/*.txt", "docs/sub/a.txt", true, false},
    {"*/*.txt", "docs/a.txt", true, true}, {"[abc]x", "bx", false, true},
    {"[abc]x", "dx", false, false},        {"[!abc]x", "dx", false, true},
    {"[^abc]x", "ax", false, false},       {"[a-c]", "b", false, true},
    {"[a-c]", "B", false, false},          {"[]a]", "]", false, true},
    {"[!]a]", "]", false, false},          {"[a-]", "-", false, true},
    {"[[:digit:]]*", "7up", false, true},  {"[[:upper:]]", "a", false, false},
    {"[[:alpha:][:digit:]]", "5", false, true}, {"[/]", "/", true, false},
    {"[", "[", false, true},               {"a[b", "a[b", false, true},
    {"\\*", "*", false, true},             {"\\*", "a", false, false},
    {"a\\", "a\\", false, false},          {"**x", "abx", false, true},
    {"*a*b*", "xxaxxbxx", false, true},    {"*a*b*", "xxbxxaxx", false, false},
    {"README", "readme", false, false},    {"\xc3\xa9?", "\xc3\xa9\xc3\xa9", false, false},
    {"\xc3\xa9??", "\xc3\xa9\xc3\xa9", false, true},
};

TEST(GlobMatch, MatchesAsFnmatchDoes) {
  for (const Case& c : kCases) {
    EXPECT_EQ(host::GlobMatch(c.pattern, c.text, c.pathname), c.matches)
        << c.pattern << " " << c.text << " pathname " << c.pathname;
#ifdef VEXA_HAVE_FNMATCH
    EXPECT_EQ(fnmatch(c.pattern, c.text, c.pathname ? FNM_PATHNAME : 0) == 0, c.matches)
        << "fnmatch " << c.pattern << " " << c.text;
#endif
  }
}

}  // namespace
