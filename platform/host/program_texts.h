// The host machine's copy of the program's product texts block
// (ProgramTexts, platform/program_main.h) before a run, as the DOS loader
// brings the block in with the load image.
#ifndef VEXA_PLATFORM_HOST_PROGRAM_TEXTS_H
#define VEXA_PLATFORM_HOST_PROGRAM_TEXTS_H

#include <string>

#include "format/product_block.h"

namespace host {

// The program's built-in texts, as they stood before any run.
ProductTexts DefaultProductTexts();

// Sets the program's block from the first block in the load image of the
// program file at path; the defaults when the file cannot be read or has
// none.
void LoadProductTexts(const std::string& path);

}  // namespace host

#endif
