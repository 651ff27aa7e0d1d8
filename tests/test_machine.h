// Shared test fixtures: scratch folders, a small MZ stub, installer files
// built from payloads, and runs of the installer on the host emulation.
#ifndef VEXA_TESTS_TEST_MACHINE_H
#define VEXA_TESTS_TEST_MACHINE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pack/payload_writer.h"
#include "pack/volume_split.h"
#include "payload/payload_reader.h"
#include "platform/host/host_machine.h"
#include "tests/file_bytes.h"

namespace testing_support {

using pack::Bytes;

// A fresh empty folder under the system's temporary folder, removed at exit.
std::string ScratchDir();

bool Exists(const std::string& path);

// A small MZ program with one relocation (R = 62) and a 32-byte load image.
Bytes StubExe(uint16_t relocationCount = 1, uint16_t relocationOffset = 62);

// StubExe() with the installer's default product texts block in its load
// image, as the DOS stub carries it.
Bytes StubWithTexts();

// Deterministic test data: size bytes of a simple pattern seeded by seed,
// or of mixed text when text is set.
Bytes Pattern(size_t size, uint32_t seed);
Bytes Text(size_t size, uint32_t seed);
// size bytes that do not compress (xorshift), seeded by seed.
Bytes Random(size_t size, uint32_t seed);

// A payload file dated 23 August 1994, 10:51:14 (time 0x5667, date 0x1D17).
pack::PayloadFile DatedFile(const std::string& name, Bytes data, bool compress = false);
// The record of a folder: path below the destination, "\\" for the
// destination itself.
pack::PayloadFile FolderRecord(const std::string& path);

// The installer file of payload on the stub.
Bytes Installer(const pack::Payload& payload, const Bytes& stub = StubExe());
// The same, encoded once, with the payload's layout in *layout.
Bytes Installer(const pack::Payload& payload, pack::Layout* layout, const Bytes& stub = StubExe());
// Four files F0.BIN to F3.BIN of fileBytes patterned bytes each, with
// checksums, cut on StubExe() into volumes of at most volumeSize bytes
// named INSTALL.EXE, INSTALL.002 and on; false, with *error, when the
// cut fails.
bool CutPatternSet(size_t fileBytes, uint64_t volumeSize, std::vector<pack::CutVolume>* volumes, std::string* error);

// The rig of an installer run: the installer in <dir>/a/INSTALL.EXE as
// drive A:, drive C: on <dir>/c, the current directory C:\ unless start
// says otherwise, and host, the emulated machine the runs use: its faults
// and hooks are set before a run, its state inspected after one.
struct InstallRig {
  std::string dir, a, c;
  host::Config config;
  std::string installerPath;
  std::unique_ptr<host::Machine> host = std::make_unique<host::Machine>();
};
// A host machine bound for the DOS services while it lives, for tests that
// call the installer's functions directly. Declared before what it serves,
// so that it ends after it.
struct BoundMachine {
  host::Machine machine;
  host::Binding binding{machine};
};

// Starts machine with drive C: on a fresh scratch folder (its path in
// *dir, the current directory C:\) holding bytes as C:\INSTALL.BIN, and
// opens a reader on that file. The machine must be bound.
PayloadReader ReaderOnBytes(host::Machine& machine, const Bytes& bytes, std::string* dir);

InstallRig MakeInstallRig(const Bytes& installer, const std::string& keys, const std::string& start = "C:\\");
// Starts the machine and runs the installer with args; returns the exit code.
int RunInstaller(InstallRig* m, const std::vector<std::string>& args = {});

// A folder path for the path-limit tests: first, then count folders named
// ABCDEFGH, then last unless it is empty, a backslash between two.
std::string NestedFolderPath(const std::string& first, int count, const std::string& last = "");

// The text of window row (1-based within the dialogue window 16..65 x 6..20)
// on the screen of m.
std::string WindowRow(const InstallRig& m, int row);

// Runs the installer on m with the key script keys and returns the window's
// rows 1..15 as they stand when the run pauses after "Done." (none when it
// never gets there); the exit code in *code when code is given.
std::vector<std::string> WindowAtDone(InstallRig* m, const std::string& keys, int* code = nullptr);

}  // namespace testing_support

#endif
