// The host machine's heap: the blocks Allocate handed out and Free has not
// taken back, all given back when the heap goes.
#ifndef VEXA_PLATFORM_HOST_HOST_MEMORY_H
#define VEXA_PLATFORM_HOST_HOST_MEMORY_H

#include <cstdint>
#include <set>

namespace host {

class Heap {
 public:
  Heap() = default;
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap() { FreeAll(); }

  // A block of size bytes (at least one), or null.
  void* Take(uint16_t size);
  // Gives back a block of this heap; any other pointer is left alone.
  void Give(void* block);
  void FreeAll();
  // Blocks handed out and not given back.
  int Outstanding() const { return static_cast<int>(blocks_.size()); }

 private:
  std::set<void*> blocks_;
};

}  // namespace host

#endif
