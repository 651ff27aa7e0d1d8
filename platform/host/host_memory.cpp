// The heap of the host emulation, with a count of the blocks not given back
// and injected allocation failures.
#include "platform/host/host_memory.h"

#include <cstdlib>

#include "platform/dos_services.h"
#include "platform/host/host_machine.h"

namespace host {

void* Heap::Take(uint16_t size) {
  void* block = std::malloc(size ? size : 1);
  if (block) blocks_.insert(block);
  return block;
}

void Heap::Give(void* block) {
  if (blocks_.erase(block)) std::free(block);
}

void Heap::FreeAll() {
  for (void* b : blocks_) std::free(b);
  blocks_.clear();
}

}  // namespace host

// As every DOS service, only for the program of a bound machine.
void* Allocate(uint16_t size) {
  host::Machine& m = host::Bound();
  int& left = m.faults.allocationsLeft;
  if (left == 0) return nullptr;
  if (left > 0) --left;
  return m.heap.Take(size);
}

void Free(void* block) { host::Bound().heap.Give(block); }
