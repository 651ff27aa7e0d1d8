#include "tools/vexapack/packed_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "pack/crc32_of.h"
#include "pack/lzw_encoder.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Bytes;
using vexapack::Packing;
using vexapack::PackResult;

struct Packed {
  PackResult result;
  vexapack::PackedInput input;
  Bytes written;
  int64_t least = 0;
};

Packed Pack(const std::string& path, Packing packing, int64_t room = INT64_MAX,
            std::function<void(int64_t)> afterPiece = nullptr, std::string* error = nullptr) {
  pack::LzwBlockPool pool(3, true);
  vexapack::PackSettings settings{packing, pack::LzwEffort::kFast, &pool, nullptr, afterPiece};
  pack::MemorySink sink;
  sink.bytes = {0xEE};  // what the payload holds before the file
  Packed p;
  std::string ignored;
  p.result = vexapack::PackInputFile(path, settings, room, &sink, &p.input, &p.least, error ? error : &ignored);
  EXPECT_EQ(sink.bytes.at(0), 0xEE);
  p.written.assign(sink.bytes.begin() + 1, sink.bytes.end());
  return p;
}

// Files of several 1 MB pieces: random bytes lose to their blocks part-way
// and are read again and stored; text keeps its blocks; each as the whole
// file's choice would be, with its size and CRC-32.
TEST(PackInputFile, TheSmallerOfStoredAndBlocksOverSeveralPieces) {
  std::string dir = testing_support::ScratchDir();
  struct Case {
    Bytes data;
    Packing packing;
    bool compress;
  };
  Bytes noise = testing_support::Pattern(2500000, 5), text = testing_support::Text(2500000, 5);
  const Case cases[] = {{noise, Packing::kSmaller, false}, {text, Packing::kSmaller, true},
                        {noise, Packing::kCompress, true}, {text, Packing::kStore, false}};
  for (const Case& c : cases) {
    std::string path = dir + "/F.DAT";
    testing_support::WriteFile(path, c.data);
    Packed p = Pack(path, c.packing);
    ASSERT_EQ(p.result, PackResult::kPacked);
    EXPECT_EQ(p.input.compress, c.compress);
    EXPECT_EQ(p.input.size, static_cast<int64_t>(c.data.size()));
    EXPECT_EQ(p.input.crc, pack::Crc32Of(c.data.data(), c.data.size()));
    EXPECT_EQ(p.input.written, static_cast<int64_t>(p.written.size()));
    EXPECT_TRUE(p.written == (c.compress ? pack::LzwEncodeFile(c.data, pack::LzwEffort::kFast) : c.data));
  }
}

// Past the room the read stops, with the least the file would take.
TEST(PackInputFile, StopsOnceTheRoomCannotHoldIt) {
  std::string dir = testing_support::ScratchDir();
  std::string path = dir + "/F.DAT";
  testing_support::WriteFile(path, testing_support::Pattern(2500000, 5));
  Packed p = Pack(path, Packing::kSmaller, 1000000);
  EXPECT_EQ(p.result, PackResult::kTooLarge);
  EXPECT_GT(p.least, 1000000);
  EXPECT_LT(p.input.size, 2500000) << "read no further than it had to";
}

// A file that changes while it is read, after its first 1 MB piece: cut
// short, grown, or written in place at the same size, by text (packed as
// blocks) or stored: refused by name, never packed as a torn snapshot.
TEST(PackInputFile, AFileThatChangesWhileItIsReadIsRefused) {
  std::string dir = testing_support::ScratchDir();
  std::string path = dir + "/F.DAT";
  struct Case {
    const char* what;
    Packing packing;
    std::function<void()> change;
    const char* says;
  };
  auto rewrite = [&] {
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "CHANGED", 7, 2000000), 7);
    struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 5}};
    futimens(fd, later);
    close(fd);
  };
  const Case cases[] = {
      {"cut short", Packing::kSmaller, [&] { ASSERT_EQ(truncate(path.c_str(), 1500000), 0); },
       ": was cut short while it was being read (1500000 of its 2500000 bytes read)"},
      {"cut short, stored", Packing::kStore, [&] { ASSERT_EQ(truncate(path.c_str(), 1500000), 0); },
       ": was cut short while it was being read"},
      {"grown", Packing::kSmaller, [&] { ASSERT_EQ(truncate(path.c_str(), 3000000), 0); },
       ": changed while it was being read"},
      {"written in place", Packing::kSmaller, rewrite, ": changed while it was being read"},
      {"written in place, stored", Packing::kStore, rewrite, ": changed while it was being read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteFile(path, testing_support::Text(2500000, 5));
    bool changed = false;
    std::string error;
    Packed p = Pack(path, c.packing, INT64_MAX, [&](int64_t) {
      if (!changed) c.change();
      changed = true;
    }, &error);
    EXPECT_EQ(p.result, PackResult::kUnreadable);
    EXPECT_EQ(error.find(path + c.says), 0u) << error;
  }
  // Unchanged, the same file packs.
  testing_support::WriteFile(path, testing_support::Text(2500000, 5));
  EXPECT_EQ(Pack(path, Packing::kSmaller).result, PackResult::kPacked);
}

}  // namespace
