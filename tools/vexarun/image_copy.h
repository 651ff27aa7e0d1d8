// A user's floppy image in a DOSBox run: DOSBox mounts a copy in the run's
// private folder, and the copy goes back over the original only when it is
// still a sound disk. DOSBox 0.74 writes past the end of a full image,
// over its boot sector and FAT; the user's image never sees that.
#ifndef VEXA_TOOLS_VEXARUN_IMAGE_COPY_H
#define VEXA_TOOLS_VEXARUN_IMAGE_COPY_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexarun {

struct ImageCopy {
  std::string original;         // the user's file, as given
  std::string copy;             // what DOSBox mounts
  std::vector<uint8_t> before;  // the original's bytes at the start
};

// Whether after, the copy as a run left it, may replace before: the same
// size, a FAT12 disk that reads whole (every chain sound), and every file
// and folder of before still there. False with what is wrong in why.
bool SoundAfterRun(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, std::string* why);

// Copies the image at original to copy. False with one line in why when
// original is no floppy image vexarun reads (ReadFloppyImage) or the copy
// cannot be written.
bool CopyImage(const std::string& original, const std::string& copy, ImageCopy* made, std::string* why);

enum class PutBack { kUnchanged, kPutBack, kKept };

// After the run: the copy over the original when it changed and is sound
// (written beside the file the original names, links followed, with its
// mode, then renamed over it), kUnchanged when it did not change, else
// kKept with the reason in why and the original as it was: also when the
// original is write-protected or changed during the run. CopyImage gives
// the copy the original's mode, so that DOSBox sees it read-only when the
// image is.
PutBack PutImageBack(const ImageCopy& image, std::string* why);

}  // namespace vexarun

#endif
