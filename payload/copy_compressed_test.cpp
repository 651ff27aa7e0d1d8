// The compressed copy: a file's LZW blocks read through the installer
// file's reader and written out, each fault told apart (damage, a failed
// write, no memory), the reader left behind the file's last block.
#include <gtest/gtest.h>

#include <string>

#include "pack/lzw_encoder.h"
#include "payload/file_copy.h"
#include "payload/payload_reader.h"
#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "tests/content_kinds.h"
#include "tests/test_machine.h"

namespace {

using testing_support::Bytes;
using testing_support::Cat;
using testing_support::Of;

struct Copied {
  CopyResult result;
  Bytes out;
  int32_t position;  // the reader's, after the copy
};

class CopyCompressedTest : public ::testing::Test {
 protected:
  host::Machine machine_;
  host::Binding bound_{machine_};

  // The bytes as the installer file, each opened afresh without faults.
  PayloadReader Open(const Bytes& bytes) {
    PayloadReader reader = testing_support::ReaderOnBytes(machine_, bytes, &dir_);
    machine_.faults = host::Faults();
    return reader;
  }

  // Decodes a whole file of size bytes through CopyCompressed into
  // C:\OUT.BIN; returns the result, the file and the reader's position.
  Copied CopyAll(const Bytes& file, int32_t size) {
    PayloadReader in = Open(file);
    int16_t out = CreateFile("OUT.BIN", kAttributeArchive);
    Copied d;
    d.result = CopyCompressed(&in, out, size);
    Close(out);
    d.position = ReaderStreamOffset(&in);
    d.out = testing_support::ReadFile(dir_ + "/OUT.BIN");
    EXPECT_EQ(machine_.heap.Outstanding(), 0);
    CloseReader(&in);
    return d;
  }

  std::string dir_;
};

// A block longer than the reader's window: the copy refills within it.
TEST_F(CopyCompressedTest, ABlockLongerThanTheWindowIsRefilledWithinIt) {
  Bytes chunk = testing_support::Pattern(16384, 99);
  Bytes block = pack::LzwEncodeBlock(chunk.data(), chunk.size());
  ASSERT_GT(block.size(), size_t{kReaderWindowSize});
  Copied copied = CopyAll(block, 16384);
  EXPECT_EQ(copied.result, CopyResult::kComplete);
  EXPECT_EQ(copied.out, chunk);
  EXPECT_EQ(copied.position, static_cast<int32_t>(block.size()));
}

TEST_F(CopyCompressedTest, FilesOfOneFullChunkAndOneByteMore) {
  Bytes text = testing_support::Text(16385, 5);
  Bytes full(text.begin(), text.begin() + 16384);
  Bytes one = pack::LzwEncodeFile(full);
  Bytes two = pack::LzwEncodeFile(text);
  // The second block is a single 9-bit code.
  ASSERT_EQ(two.size(), one.size() + 2);
  EXPECT_EQ(two[two.size() - 2], text.back());
  EXPECT_EQ(two.back(), 0);
  for (const Bytes* data : {&full, &text}) {
    const Bytes& encoded = data == &full ? one : two;
    Copied d = CopyAll(Cat(encoded, Of("REST")), static_cast<int32_t>(data->size()));
    EXPECT_EQ(d.result, CopyResult::kComplete);
    EXPECT_EQ(d.out, *data);
    EXPECT_EQ(d.position, static_cast<int32_t>(encoded.size()));
  }
}

// Contents of every kind through the encoder and back, over sizes around
// the chunk and dictionary boundaries.
TEST_F(CopyCompressedTest, EncoderAndDecoderRoundTrip) {
  for (const testing_support::ContentKind& c : testing_support::ContentKinds()) {
    for (size_t size : {1u, 2u, 3u, 7u, 256u, 5000u, 16383u, 16384u, 16385u, 32768u, 70001u}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size));
      Bytes data = c.make(size);
      Bytes encoded = pack::LzwEncodeFile(data);
      Copied d = CopyAll(Cat(encoded, Bytes(3, 0xEE)), static_cast<int32_t>(size));
      ASSERT_EQ(d.result, CopyResult::kComplete);
      ASSERT_EQ(d.out, data);
      EXPECT_EQ(d.position, static_cast<int32_t>(encoded.size()));
    }
  }
}

TEST_F(CopyCompressedTest, CompressedCopyReportsWhatWentWrong) {
  Bytes text = testing_support::Text(40000, 8);
  Bytes encoded = pack::LzwEncodeFile(text);
  {
    SCOPED_TRACE("a damaged second block");
    Bytes damaged = encoded;
    Bytes first = pack::LzwEncodeBlock(text.data(), 16384);
    damaged[first.size()] = 0xFF;  // the second block's first code: 511
    damaged[first.size() + 1] |= 0x01;
    Copied d = CopyAll(damaged, 40000);
    EXPECT_EQ(d.result, CopyResult::kLost);
    EXPECT_EQ(d.out, Bytes(text.begin(), text.begin() + 16384));
    EXPECT_EQ(d.position, static_cast<int32_t>(first.size()));
  }
  {
    SCOPED_TRACE("a full disk");
    PayloadReader in = Open(encoded);
    int16_t out = CreateFile("OUT.BIN", kAttributeArchive);
    machine_.faults.diskBytesLeft = 20000;
    EXPECT_EQ(CopyCompressed(&in, out, 40000), CopyResult::kIncomplete);
    EXPECT_EQ(ReaderStreamOffset(&in), static_cast<int32_t>(encoded.size()));
    Close(out);
  }
  {
    SCOPED_TRACE("no output file");
    PayloadReader in = Open(encoded);
    EXPECT_EQ(CopyCompressed(&in, -1, 40000), CopyResult::kIncomplete);
    EXPECT_EQ(ReaderStreamOffset(&in), static_cast<int32_t>(encoded.size()));
  }
  {
    SCOPED_TRACE("no memory for the dictionary");
    PayloadReader in = Open(encoded);
    int16_t out = CreateFile("OUT.BIN", kAttributeArchive);
    machine_.faults.allocationsLeft = 0;
    EXPECT_EQ(CopyCompressed(&in, out, 40000), CopyResult::kLost);
    machine_.faults.allocationsLeft = -1;
    Close(out);
    EXPECT_EQ(testing_support::ReadFile(dir_ + "/OUT.BIN"), Bytes());
    EXPECT_EQ(machine_.heap.Outstanding(), 0);
  }
}

}  // namespace
