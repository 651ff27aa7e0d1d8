#include "tools/vexapack/packed_input.h"

#include <gtest/gtest.h>

#include <functional>

#include "host_common/os/os.h"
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
// and are read again and stored; text keeps its blocks; a file whose kind
// changes part-way gets the choice its whole bytes give (text ahead until
// the noise behind it, noise behind until the text); a byte or a chunk's
// worth is stored. Each as the whole file's choice would be, with its size
// and CRC-32.
TEST(PackInputFile, TheSmallerOfStoredAndBlocksOverSeveralPieces) {
  std::string dir = testing_support::ScratchDir();
  struct Case {
    const char* what;
    Bytes data;
    Packing packing;
    bool compress;
  };
  Bytes noise = testing_support::Pattern(2500000, 5), text = testing_support::Text(2500000, 5);
  auto joined = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Bytes textThenNoise = joined(testing_support::Text(500000, 6), noise);
  Bytes noiseThenText = joined(testing_support::Pattern(1200000, 7), testing_support::Text(8000000, 7));
  const Case cases[] = {{"noise", noise, Packing::kSmaller, false},
                        {"text", text, Packing::kSmaller, true},
                        {"noise, compressed", noise, Packing::kCompress, true},
                        {"text, stored", text, Packing::kStore, false},
                        {"text, then noise", textThenNoise, Packing::kSmaller, false},
                        {"noise, then text", noiseThenText, Packing::kSmaller, true},
                        {"one byte", Bytes{'A'}, Packing::kSmaller, false},
                        {"a chunk of noise", testing_support::Pattern(4096, 8), Packing::kSmaller, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir + "/F.DAT";
    testing_support::WriteFile(path, c.data);
    Packed p = Pack(path, c.packing);
    ASSERT_EQ(p.result, PackResult::kPacked);
    EXPECT_EQ(p.input.compress, c.compress);
    if (c.packing == Packing::kSmaller) {
      EXPECT_EQ(c.compress, pack::LzwEncodeFile(c.data, pack::LzwEffort::kFast).size() < c.data.size());
    }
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
    int fd = os::OpenReadWrite(path);
    ASSERT_EQ(os::WriteAt(fd, "CHANGED", 7, 2000000), 7);
    os::SetModified(fd, 2000000000);
    os::Close(fd);
  };
  auto resize = [&](uint64_t size) {
    int fd = os::OpenReadWrite(path);
    ASSERT_TRUE(os::Truncate(fd, size));
    os::Close(fd);
  };
  const Case cases[] = {
      {"cut short", Packing::kSmaller, [&] { resize(1500000); },
       ": was cut short while it was being read (1500000 of its 2500000 bytes read)"},
      {"cut short, stored", Packing::kStore, [&] { resize(1500000); },
       ": was cut short while it was being read"},
      {"grown", Packing::kSmaller, [&] { resize(3000000); },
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
