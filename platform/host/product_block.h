// The product texts block as the host sees it in an installer file: where
// it lies, and the host engine's copy of it before a run.
#ifndef VEXA_PLATFORM_HOST_PRODUCT_BLOCK_H
#define VEXA_PLATFORM_HOST_PRODUCT_BLOCK_H

#include <cstdint>
#include <string>
#include <vector>

#include "installer/product_texts.h"

namespace host {

// The offsets of the block's signature in the load image of the MZ program
// exe (from its header size on), in order; none when exe is no MZ program
// or carries no block. The payload, inside the header, is never searched.
std::vector<size_t> FindProductBlocks(const std::vector<uint8_t>& exe);

// The installer's texts: the first block of its load image, or the
// defaults when the file cannot be read or has none.
ProductTexts ProductTextsOf(const std::vector<uint8_t>& exe);
ProductTexts DefaultProductTexts();

// Sets the installer code's block from the installer file at path (the
// defaults when it has none), as the DOS loader would by loading it.
void LoadProductTexts(const std::string& path);

}  // namespace host

#endif
