// Finding the product texts in an installer file read in pieces, as
// FindProductBlock finds them in memory: the first block in the load
// image, the payload inside the MZ header never searched.
#ifndef VEXA_TOOLS_VEXAPACK_PRODUCT_TEXTS_SCAN_H
#define VEXA_TOOLS_VEXAPACK_PRODUCT_TEXTS_SCAN_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "format/product_block.h"

namespace vexapack {

// The n bytes of the file at at, or null when they cannot be read.
using PieceAt = std::function<const uint8_t*(size_t at, size_t n)>;

// Scans the load image of a file of fileBytes bytes whose first headBytes
// bytes are at head, reading it through pieceAt, in pieces of at most a
// megabyte and a block. Sets *found and, when it is, *texts. False when a
// piece cannot be read.
bool ScanProductTexts(const uint8_t* head, size_t headBytes, size_t fileBytes, const PieceAt& pieceAt, bool* found,
                      ProductTexts* texts);

}  // namespace vexapack

#endif
