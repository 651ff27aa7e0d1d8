#include "tools/vexapack/joined_stream.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/crc32_of.h"

namespace {

using vexapack::JoinedStream;

// A file holding bytes, removed with the fixture.
class JoinedStreamTest : public testing::Test {
 protected:
  int Holding(const std::vector<uint8_t>& bytes) {
    std::string name = testing::TempDir() + "joined_stream_XXXXXX";
    int fd = mkstemp(&name[0]);
    EXPECT_GE(fd, 0);
    unlink(name.c_str());
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    fds_.push_back(fd);
    return fd;
  }
  void TearDown() override {
    for (int fd : fds_) close(fd);
  }
  std::vector<int> fds_;
};

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

// Pieces of files (each from an offset on) and memory, larger than a window
// together, read at their seams, across them, backwards and to the end.
TEST_F(JoinedStreamTest, ReadsEveryRangeOfItsPiecesAsOneStream) {
  const size_t window = JoinedStream::kWindowBytes;
  std::vector<uint8_t> a = Pattern(window + 1000, 1), b = Pattern(40, 2), c = Pattern(2 * window + 7, 3);
  std::vector<uint8_t> whole;
  JoinedStream stream;
  stream.AddFile(Holding(a), 10, a.size() - 10);
  whole.insert(whole.end(), a.begin() + 10, a.end());
  stream.AddMemory(b.data(), b.size());
  whole.insert(whole.end(), b.begin(), b.end());
  stream.AddMemory(b.data(), 0);  // an empty piece is no piece
  std::vector<uint8_t> withHeader(5, 0xEE);
  withHeader.insert(withHeader.end(), c.begin(), c.end());
  stream.AddFile(Holding(withHeader), 5, c.size());
  whole.insert(whole.end(), c.begin(), c.end());
  ASSERT_EQ(stream.size(), whole.size());

  size_t seam1 = a.size() - 10, seam2 = seam1 + b.size();
  struct Range {
    size_t at, n;
  };
  for (Range r : {Range{0, 16}, Range{seam1 - 3, 50}, Range{seam1 + 2, 10}, Range{seam2 - 1, 2},
                  Range{100, 3 * window}, Range{5, 1}, Range{whole.size() - 9, 9}, Range{0, whole.size()}}) {
    const uint8_t* p = stream.At(r.at, r.n);
    ASSERT_NE(p, nullptr) << r.at;
    EXPECT_EQ(std::vector<uint8_t>(p, p + r.n), std::vector<uint8_t>(whole.begin() + r.at, whole.begin() + r.at + r.n))
        << r.at << " " << r.n;
  }
  EXPECT_EQ(stream.At(whole.size() - 1, 2), nullptr);  // past the end
  EXPECT_FALSE(stream.Failed());
  EXPECT_EQ(stream.Crc32(3, whole.size() - 1), pack::Crc32Of(whole.data() + 3, whole.size() - 4));

  // Another reader of the same pieces reads on its own window.
  JoinedStream reader = stream.Reader();
  const uint8_t* p = reader.At(seam2, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(c.begin(), c.begin() + 4));
}

// A file that turns out shorter than its piece fails the read, said once.
TEST_F(JoinedStreamTest, AFileCutShortUnderItFailsTheRead) {
  std::vector<uint8_t> a = Pattern(100, 4);
  JoinedStream stream;
  stream.AddFile(Holding(a), 0, 200);
  EXPECT_NE(stream.At(0, 100), nullptr);
  EXPECT_EQ(stream.At(150, 10), nullptr);
  EXPECT_TRUE(stream.Failed());
  EXPECT_EQ(stream.Crc32(0, 200), 0u);
}

}  // namespace
