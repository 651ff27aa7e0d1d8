// The sound installer that the tables of damaged installers start from:
// four files on the test stub, and the offsets of their parts in the
// installer file, where the rows patch their damage.
#ifndef VEXA_TESTS_SOUND_INSTALLER_H
#define VEXA_TESTS_SOUND_INSTALLER_H

#include <cstddef>

#include "tests/test_machine.h"

namespace testing_support {

enum { kP = 66 };  // the payload's offset in installers on the test stub

struct Sound {
  pack::Payload payload;
  pack::Layout layout;
  Bytes installer;
};

// Stored, compressed in two blocks, compressed, stored; A.TXT ends inside
// the file's seventh 512-byte sector, and B.BIN's record lies in it. With
// checksums or in the plain format.
Sound MakeSound(bool checksums);

// Offsets in the installer file: a file's record and its data, the
// terminator and (with checksums) the file table.
inline size_t Record(const Sound& s, int file) { return kP + s.layout.recordOffsets[file]; }
inline size_t Data(const Sound& s, int file) { return kP + s.layout.dataOffsets[file]; }
inline size_t Terminator(const Sound& s) { return kP + s.layout.terminatorOffset; }
inline size_t Table(const Sound& s) { return kP + s.layout.tableOffset; }

}  // namespace testing_support

#endif
