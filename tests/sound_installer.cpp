/*
 * Builds a four-file payload from fixed sizes and seeds, so the file contents repeat in each run,
 * then has Installer encode it and fill in the layout.
 */
#include "tests/sound_installer.h"

namespace testing_support {

Sound MakeSound(bool checksums) {
  Sound s;
  s.payload.files = {DatedFile("A.TXT", Text(3000, 1), false), DatedFile("B.BIN", Text(20000, 2), true),
                     DatedFile("C.TXT", Text(500, 3), true), DatedFile("D.DAT", Pattern(100, 4), false)};
  s.payload.checksums = checksums;
  s.installer = Installer(s.payload, &s.layout);
  return s;
}

}  // namespace testing_support
