#include "pack/lzw_block_pool.h"

#include <algorithm>
#include <cstring>

#include "payload/lzw_decoder.h"

namespace pack {
namespace {

// Whether block decodes to exactly the chunk's bytes and ends where the
// block does, in the worker's own decoded chunk and dictionary.
bool DecodesTo(const std::vector<uint8_t>& block, const LzwChunk& chunk, std::vector<uint8_t>& decoded,
               std::vector<uint8_t>& dictionary) {
  uint32_t used = 0;
  LzwResult result = DecodeBlockAt(block.data(), static_cast<uint32_t>(block.size()), decoded.data(),
                                   static_cast<uint16_t>(chunk.size), dictionary.data(), &used);
  return result == LzwResult::kDone && used == block.size() && std::memcmp(decoded.data(), chunk.data, chunk.size) == 0;
}

}  // namespace

unsigned MachineJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// What one thread works in, made once with the pool and dropped with it
// (no thread-local object: MinGW runtimes crash destroying those as a
// thread ends).
struct LzwBlockPool::Worker {
  LzwEncoder encoder;
  std::vector<uint8_t> decoded = std::vector<uint8_t>(kLzwChunkSize);
  std::vector<uint8_t> dictionary = std::vector<uint8_t>(kLzwDictionaryBytes);
};

LzwBlockPool::LzwBlockPool(unsigned jobs, bool checking) : checking_(checking) {
  jobs = std::max(jobs, 1u);
  for (unsigned i = 0; i < jobs; ++i) spaces_.emplace_back(new Worker);
  for (unsigned i = 1; i < jobs; ++i) workers_.emplace_back([this, i] { Work(*spaces_[i]); });
}

LzwBlockPool::~LzwBlockPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

// Takes chunks of the batch in hand until none is left. A chunk costs a
// millisecond or so, far more than the lock.
void LzwBlockPool::TakeChunks(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (chunks_ && next_ < chunks_->size()) {
    size_t i = next_++;
    const LzwChunk chunk = (*chunks_)[i];
    std::vector<uint8_t>* block = &(*blocks_)[i];
    LzwEffort effort = effort_;
    lock.unlock();
    block->clear();
    worker.encoder.EncodeBlock(chunk.data, chunk.size, effort, block);
    bool sound = !checking_ || DecodesTo(*block, chunk, worker.decoded, worker.dictionary);
    lock.lock();
    sound_ = sound_ && sound;
    if (++finished_ == chunks_->size()) done_.notify_all();
  }
}

void LzwBlockPool::Work(Worker& worker) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
      if (stopping_) return;
      seen = batch_;
    }
    TakeChunks(worker);
  }
}

bool LzwBlockPool::Encode(const std::vector<LzwChunk>& chunks, LzwEffort effort,
                          std::vector<std::vector<uint8_t>>* blocks) {
  blocks->assign(chunks.size(), {});
  if (chunks.empty()) return true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunks_ = &chunks;
    blocks_ = blocks;
    effort_ = effort;
    next_ = 0;
    finished_ = 0;
    sound_ = true;
    ++batch_;
  }
  if (chunks.size() > 1) wake_.notify_all();
  TakeChunks(*spaces_[0]);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return finished_ == chunks.size(); });
  chunks_ = nullptr;
  blocks_ = nullptr;
  return sound_;
}

bool LzwBlockPool::EncodeRun(const uint8_t* data, size_t size, LzwEffort effort, std::vector<uint8_t>* out) {
  std::vector<LzwChunk> chunks;
  const size_t chunk = kLzwChunkSize;
  for (size_t at = 0; at < size; at += chunk) chunks.push_back({data + at, std::min(size - at, chunk)});
  std::vector<std::vector<uint8_t>> blocks;
  bool sound = Encode(chunks, effort, &blocks);
  for (const std::vector<uint8_t>& b : blocks) out->insert(out->end(), b.begin(), b.end());
  return sound;
}

}  // namespace pack
