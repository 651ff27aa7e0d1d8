#include "pack/lzw_block_pool.h"

#include <gtest/gtest.h>

#include "tests/content_kinds.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pack::LzwEffort;

// Every kind of content back to back, ending part-way into a chunk, so
// that blocks of every size and cost are in flight together.
Bytes MixedContent() {
  Bytes all;
  for (const testing_support::ContentKind& kind : testing_support::ContentKinds()) {
    Bytes part = kind.make(16384 * 2 + 777);
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

TEST(LzwBlockPool, SameBytesAsOneThreadForEveryJobCount) {
  Bytes data = MixedContent();
  for (LzwEffort effort : {LzwEffort::kFast, LzwEffort::kTight}) {
    Bytes expected = pack::LzwEncodeFile(data, effort);
    for (unsigned jobs : {0u, 1u, 2u, 3u, 8u}) {
      pack::LzwBlockPool pool(jobs, jobs % 2 == 1);
      // Twice on one pool: a pool serves batch after batch.
      for (int round = 0; round < 2; ++round) {
        Bytes out = {0xAA};
        EXPECT_TRUE(pool.EncodeRun(data.data(), data.size(), effort, &out));
        ASSERT_EQ(out.size(), expected.size() + 1) << jobs << " jobs";
        EXPECT_EQ(out[0], 0xAA) << "appends";
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 1)) << jobs << " jobs";
      }
    }
  }
}

// Chunks of any size from anywhere (the tails of several files in one
// batch) each give their own block, in the order given.
TEST(LzwBlockPool, ChunksOfAnySizeKeepTheirOrder) {
  Bytes data = MixedContent();
  std::vector<pack::LzwChunk> chunks;
  for (size_t at = 0, size = 1; at + size <= data.size(); at += size, size = size * 3 % 16384 + 1)
    chunks.push_back({data.data() + at, size});
  pack::LzwBlockPool pool(4, true);
  std::vector<Bytes> blocks = {Bytes{1, 2, 3}};
  EXPECT_TRUE(pool.Encode(chunks, LzwEffort::kTight, &blocks));
  ASSERT_EQ(blocks.size(), chunks.size());
  for (size_t i = 0; i < chunks.size(); ++i)
    EXPECT_EQ(blocks[i], pack::LzwEncodeBlock(chunks[i].data, chunks[i].size)) << "chunk " << i;
  EXPECT_TRUE(pool.Encode({}, LzwEffort::kTight, &blocks));
  EXPECT_TRUE(blocks.empty());
}

}  // namespace
