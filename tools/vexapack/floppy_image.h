// Floppy disk images holding an installer and the files that travel with
// it, made with mtools (mformat, mcopy): standard FAT12 formats a PC, an
// emulator or a floppy-drive emulator reads.
#ifndef VEXA_TOOLS_VEXAPACK_FLOPPY_IMAGE_H
#define VEXA_TOOLS_VEXAPACK_FLOPPY_IMAGE_H

#include <string>
#include <vector>

namespace vexapack {

struct ImageOptions {
  std::string output;
  int formatKb = 1440;             // one of 360, 720, 1200, 1440, 2880
  std::string label;               // volume label
  bool labelGiven = false;         // false: the disk has none
  std::string installer;           // an installer file (MZ with a payload)
  std::vector<std::string> files;  // more files for the root directory
  bool progress = false;           // a progress line on stderr (the caller asks progress::Wanted)
};

// The floppy formats, in KB.
const std::vector<int>& FloppyFormats();

// Writes options.output: a freshly formatted floppy with the installer and
// the files in its root directory, in that order, under their upper-cased
// 8.3 names and with their modification times. The same inputs give the
// same bytes. False with one line in error naming the file and the fault
// (a name that is not 8.3, two files with one DOS name, a folder, a file
// that cannot be read, an installer without a payload, a bad label, files
// that do not fit, saying by how many bytes, mtools missing or failing);
// then nothing is left at output.
bool MakeFloppyImage(const ImageOptions& options, std::string* error);

}  // namespace vexapack

#endif
