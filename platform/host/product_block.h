// The host engine's copy of the product texts block before a run, as the
// DOS loader brings the block in with the load image. Defined by the
// program entry (host_run.cpp), which alone sees the installer's block.
#ifndef VEXA_PLATFORM_HOST_PRODUCT_BLOCK_H
#define VEXA_PLATFORM_HOST_PRODUCT_BLOCK_H

#include <string>

#include "format/product_block.h"

namespace host {

// The installer's built-in texts, as they stood before any run.
ProductTexts DefaultProductTexts();

// Sets the installer code's block from the first block in the load image
// of the installer file at path; the defaults when the file cannot be read
// or has none.
void LoadProductTexts(const std::string& path);

}  // namespace host

#endif
