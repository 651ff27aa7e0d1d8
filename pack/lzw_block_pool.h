// LZW blocks encoded side by side. Every block is independent of the
// others (one per 16,384-byte chunk, a fresh dictionary each), so threads
// can encode them in any order; the blocks come back in the order of their
// chunks, and each is exactly LzwEncodeBlock's, so the bytes never depend
// on the number of threads or the machine. A checking pool decodes each
// block again with the installer's own decoder, so a block that would not
// give its chunk back never leaves it unnoticed.
#ifndef VEXA_PACK_LZW_BLOCK_POOL_H
#define VEXA_PACK_LZW_BLOCK_POOL_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pack/lzw_encoder.h"

namespace pack {

// One chunk to encode: 1 to 16,384 bytes the caller keeps alive until
// Encode returns.
struct LzwChunk {
  const uint8_t* data;
  size_t size;
};

// The machine's cores, at least 1: the default number of jobs.
unsigned MachineJobs();

class LzwBlockPool {
 public:
  // jobs threads in all (the caller's own among them); 0 means 1.
  explicit LzwBlockPool(unsigned jobs, bool checking = false);
  ~LzwBlockPool();
  LzwBlockPool(const LzwBlockPool&) = delete;
  LzwBlockPool& operator=(const LzwBlockPool&) = delete;

  unsigned Jobs() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // The block of each chunk, in blocks[i] for chunks[i]. False when
  // checking and a block does not decode to its chunk (a fault of the
  // encoder). Not for two callers at once.
  bool Encode(const std::vector<LzwChunk>& chunks, LzwEffort effort, std::vector<std::vector<uint8_t>>* blocks);

  // The blocks of size bytes at data, one per 16,384-byte chunk, appended
  // to *out back to back: LzwEncodeFile's bytes. False as Encode.
  bool EncodeRun(const uint8_t* data, size_t size, LzwEffort effort, std::vector<uint8_t>* out);

 private:
  struct Worker;
  void Work(Worker& worker);
  void TakeChunks(Worker& worker);

  const bool checking_;
  // spaces_[i] for the i-th thread, the caller's own as 0; made before
  // the threads start and kept until they are joined.
  std::vector<std::unique_ptr<Worker>> spaces_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The batch in hand; next_ and finished_ under mutex_.
  const std::vector<LzwChunk>* chunks_ = nullptr;
  std::vector<std::vector<uint8_t>>* blocks_ = nullptr;
  LzwEffort effort_ = LzwEffort::kTight;
  size_t next_ = 0, finished_ = 0;
  bool sound_ = true;  // every block of the batch decodes to its chunk
  uint64_t batch_ = 0;  // grows with every batch, so a worker joins each once
  bool stopping_ = false;
};

}  // namespace pack

#endif
