// PrepareDestination on arbitrary paths (at most 79 characters) against a
// scratch drive C: holding a folder and a file, and an empty D:. What must
// hold: the result is 0 or one of -1..-5; a malformed path (-5) changes
// nothing at all, a drive that did not take (-1) leaves the drive as it
// was, and the current directory of every drive exists afterwards.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "installer/destination.h"
#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "tests/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size < 79 ? size : 79);
  path = path.c_str();  // up to the first NUL
  host::Config cfg = fuzz::MachineConfig();
  const fuzz::Folders& f = fuzz::FreshFolders();
  std::ofstream(f.c + "/FILE.TXT") << "x";
  std::ofstream(f.a + "/INSTALL.EXE") << "MZ";
  host::Machine machine;
  host::Binding bound(machine);
  if (!machine.Start(cfg, nullptr)) return 0;
  MakeDir("C:\\DIR");
  std::string before = fuzz::Tree(f.root);
  char drive = machine.drives.CurrentLetter();
  std::string dirC = machine.drives.CurrentDirectory('C'), dirD = machine.drives.CurrentDirectory('D');
  DestinationResult result = PrepareDestination(path.c_str());
  int16_t value = static_cast<int16_t>(result);
  fuzz::Check(value >= -5 && value <= 0, "result 0 or -1..-5");
  if (result == DestinationResult::kMalformed) {
    fuzz::Check(fuzz::Tree(f.root) == before, "a malformed path makes nothing");
    fuzz::Check(machine.drives.CurrentLetter() == drive && machine.drives.CurrentDirectory('C') == dirC &&
                    machine.drives.CurrentDirectory('D') == dirD,
                "a malformed path changes no drive or directory");
  }
  if (result == DestinationResult::kNoDrive) fuzz::Check(machine.drives.CurrentLetter() == drive, "drive kept");
  for (char d : {'A', 'C', 'D'})
    fuzz::Check(!fuzz::CurrentFolder(machine, d).empty(), "current directories exist");
  return 0;
}
