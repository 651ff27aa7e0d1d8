#include "tools/vexapack/product_texts_scan.h"

#include <algorithm>
#include <cstring>

namespace vexapack {
namespace {

constexpr size_t kPieceBytes = size_t{1} << 20;

}  // namespace

bool ScanProductTexts(const uint8_t* head, size_t headBytes, size_t fileBytes, const PieceAt& pieceAt, bool* found,
                      ProductTexts* texts) {
  *found = false;
  if (headBytes < kMzHeaderSize || !IsMzSignature(head)) return true;
  for (size_t at = ReadMzLayout(head).headerBytes; at < fileBytes && fileBytes - at >= kProductTextsSize;
       at += kPieceBytes) {
    // Each piece reaches one block's length less a byte into the next, so
    // that a block across the seam is found whole, and only once.
    size_t n = std::min(fileBytes - at, kPieceBytes + kProductTextsSize - 1);
    const uint8_t* piece = pieceAt(at, n);
    if (!piece) return false;
    // A block starts within the piece's first megabyte or not in it.
    int32_t block = FindProductBlockIn(piece, static_cast<uint32_t>(n));
    if (block >= 0) {
      *found = true;
      std::memcpy(texts, piece + block, kProductTextsSize);
      return true;
    }
  }
  return true;
}

}  // namespace vexapack
