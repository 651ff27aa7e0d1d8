/*
 * Adds up the payload's entries in whole 4096-byte clusters.
 */
#include "tools/vexapack/required_space.h"

namespace vexapack {
namespace {

enum { kClusterBytes = 4096 };

}  // namespace

int32_t RequiredKb(const pack::Payload& payload) {
  int64_t kb = 0;
  for (const pack::PayloadFile& f : payload.files) {
    int64_t bytes = f.folder ? 1 : pack::ContentSize(f);
    // Rounds up: 4097 bytes take two clusters, 8 KB; an empty file takes none.
    kb += (bytes + kClusterBytes - 1) / kClusterBytes * (kClusterBytes / 1024);
  }
  return static_cast<int32_t>(kb);
}

}  // namespace vexapack
