// The heap: a static area in the data segment, so that DS reaches every
// block. Blocks are handed out first fit; each begins with a header giving
// its size and whether it is in use, and free neighbours are joined when
// the heap is walked. The installer takes one 24,576-byte block at a time.
#include "platform/dos_services.h"

namespace {

struct BlockHeader {
  uint16_t size;  // bytes after the header
  uint16_t used;
};

enum : uint16_t {
  kHeaderBytes = sizeof(BlockHeader),
  kHeapBytes = 24576 + 4 * kHeaderBytes,
  kMinSplit = kHeaderBytes + 4,
};

// In .bss, zeroed at start: a first header of size 0 means "not yet laid".
alignas(4) uint8_t heap[kHeapBytes];

BlockHeader* At(uint16_t offset) { return reinterpret_cast<BlockHeader*>(heap + offset); }

void LayHeap() {
  At(0)->size = kHeapBytes - kHeaderBytes;
  At(0)->used = 0;
}

// Joins the free blocks that follow the free block at offset into it.
void JoinFree(uint16_t offset) {
  BlockHeader* block = At(offset);
  for (;;) {
    uint16_t next = static_cast<uint16_t>(offset + kHeaderBytes + block->size);
    if (next >= kHeapBytes || At(next)->used) return;
    block->size = static_cast<uint16_t>(block->size + kHeaderBytes + At(next)->size);
  }
}

}  // namespace

void* Allocate(uint16_t size) {
  if (At(0)->size == 0) LayHeap();
  uint16_t want = static_cast<uint16_t>((size + 3u) & ~3u);
  if (size > kHeapBytes || want < size) return nullptr;
  for (uint16_t offset = 0; offset < kHeapBytes;
       offset = static_cast<uint16_t>(offset + kHeaderBytes + At(offset)->size)) {
    BlockHeader* block = At(offset);
    if (block->used) continue;
    JoinFree(offset);
    if (block->size < want) continue;
    if (block->size - want >= kMinSplit) {
      BlockHeader* rest = At(static_cast<uint16_t>(offset + kHeaderBytes + want));
      rest->size = static_cast<uint16_t>(block->size - want - kHeaderBytes);
      rest->used = 0;
      block->size = want;
    }
    block->used = 1;
    return block + 1;
  }
  return nullptr;
}

// A pointer that is not a block handed out is ignored.
void Free(void* block) {
  if (At(0)->size == 0) return;
  for (uint16_t offset = 0; offset < kHeapBytes;
       offset = static_cast<uint16_t>(offset + kHeaderBytes + At(offset)->size)) {
    if (At(offset) + 1 == block) {
      At(offset)->used = 0;
      return;
    }
  }
}
