#include "tools/common/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using progress::ProgressLine;

// A stream into a temporary file (no memory stream: Windows has none) and
// a clock the test moves.
struct Capture {
  std::FILE* out = std::tmpfile();
  double now = 100;
  progress::Clock clock = [this] { return now; };
  ~Capture() { std::fclose(out); }
  // All written so far; the stream writes on after it.
  std::string Written() {
    std::fflush(out);
    long end = std::ftell(out);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
    std::fseek(out, end, SEEK_SET);
    return text;
  }
};

size_t Draws(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\r';
  return n;
}

TEST(ProgressLine, TheFiguresOfTheLine) {
  EXPECT_EQ(ProgressLine::Text("building", 120, 3400, 48200000, 256000000, 4),
            "building  120 of 3,400 files  48.2 of 256.0 MB  12.1 MB/s  0:18 left");
  EXPECT_EQ(ProgressLine::Text("verifying", 1, 1, 0, 5000000, 0), "verifying  1 of 1 file  0.0 of 5.0 MB");
  EXPECT_EQ(ProgressLine::Text("extracting", 7, 0, 2000000, 0, 2), "extracting  7 files  2.0 MB  1.0 MB/s");
  EXPECT_EQ(ProgressLine::Text("building", 0, 9, 1000000, 8000000000, 1),
            "building  0 of 9 files  1.0 of 8000.0 MB  1.0 MB/s  2:13:19 left");
}

// Quick work shows nothing; long work at most ten lines a second, the
// figures of the moment, and the line is taken away at the end.
TEST(ProgressLine, DrawnAtMostTenTimesASecondAndRemoved) {
  Capture quick;
  {
    ProgressLine line(quick.out, true, "building", 2, 2000, quick.clock);
    quick.now += 0.4;
    line.Advance(2, 2000);
  }
  EXPECT_EQ(quick.Written(), "");

  Capture c;
  ProgressLine line(c.out, true, "building", 1000, 1000000, c.clock);
  for (int i = 0; i < 1000; ++i) {
    c.now += 1.0 / 256;  // 3.9 s of work in 1,000 steps (exact in binary)
    line.Advance(1, 1000);
  }
  std::string s = c.Written();
  EXPECT_GE(Draws(s), 30u);
  EXPECT_LE(Draws(s), 35u);  // 3.4 s of lines, ten a second
  // The last line drawn, a few steps before the end.
  std::string last = s.substr(s.rfind('\r'));
  EXPECT_EQ(last, "\rbuilding  986 of 1,000 files  1.0 of 1.0 MB  0.3 MB/s  0:01 left\x1b[K");
  line.Finish();
  line.Finish();
  EXPECT_EQ(c.Written(), s + "\r\x1b[K");
  line.Advance(1, 1);
  EXPECT_EQ(c.Written(), s + "\r\x1b[K") << "nothing after the end";
}

TEST(ProgressLine, NothingWhenNotShown) {
  Capture c;
  {
    ProgressLine line(c.out, false, "verifying", 1, 100, c.clock);
    for (int i = 0; i < 50; ++i) {
      c.now += 1;
      line.Advance(0, 2);
    }
  }
  EXPECT_EQ(c.Written(), "");
  // A stream that is no terminal wants no line, nor does --quiet.
  EXPECT_FALSE(progress::Wanted(c.out, false));
  EXPECT_FALSE(progress::Wanted(stderr, true));
}

}  // namespace
