// The heap of the host emulation, with a count of the blocks not given back
// and injected allocation failures.
#include <cstdlib>
#include <set>

#include "platform/dos_services.h"
#include "platform/host/faults.h"
#include "platform/host/host_state.h"

namespace host {
namespace {
std::set<void*> blocks;
}  // namespace

void ResetMemory() {
  for (void* b : blocks) std::free(b);
  blocks.clear();
}

int OutstandingBlocks() { return static_cast<int>(blocks.size()); }

}  // namespace host

void* Allocate(uint16_t size) {
  int& left = host::CurrentFaults().allocationsLeft;
  if (left == 0) return nullptr;
  if (left > 0) --left;
  void* block = std::malloc(size ? size : 1);
  if (block) host::blocks.insert(block);
  return block;
}

void Free(void* block) {
  if (host::blocks.erase(block)) std::free(block);
}
