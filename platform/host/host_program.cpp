// The program path, starting a program in the installer's place, and the
// end of the process, on the host.
#include <cstring>

#include "host_common/os/os.h"

#include "platform/dos_services.h"
#include "platform/host/host_machine.h"

namespace host {
namespace {

// The bytes to leave out of the file to run it on the host, or -1 when it
// does not start like a program the host can run: an ELF executable or a
// script with "#!" (0), or the host's stand-in for a DOS .EXE, "MZ" and a
// script (2), which the installer takes for an MZ program.
int HostRunnable(const std::string& path) {
  int fd = os::OpenRead(path);
  if (fd < 0) return -1;
  char head[4] = {0, 0, 0, 0};
  int64_t n = os::Read(fd, head, sizeof head);
  os::Close(fd);
  if ((n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!')) return 0;
  return n == 4 && std::memcmp(head, "MZ#!", 4) == 0 ? 2 : -1;
}

}  // namespace
}  // namespace host

const char* ProgramPath() { return host::Bound().programPath.c_str(); }

int16_t RunProgram(const char* name) {
  host::Machine& m = host::Bound();
  std::string path, leaf;
  os::FileInfo info;
  if (!m.drives.ResolvePath(name, false, &path, &leaf) || !os::Info(path, &info) || info.kind != os::Kind::kFile)
    return -1;
  if (!m.config.runHostPrograms) {
    char drive = m.drives.CurrentLetter();
    std::string dir = m.drives.CurrentDirectory(drive);
    m.refusedProgram = std::string(1, drive) + ":" + dir + (dir == "\\" ? "" : "\\") + leaf;
    return -1;
  }
  int skip = host::HostRunnable(path);
  if (skip < 0) return -1;
  int image = os::ExecutableCopy(path, skip);
  if (image < 0) return -1;
  // Past this point the program has taken the installer's place, under
  // the system's break and fault handling.
  m.ownHandlers = false;
  m.TakeCapture();
  if (m.hooks.beforeProgram) m.hooks.beforeProgram();
  m.end = host::EndKind::kProgramStarted;
  m.startedProgram = path;
  std::string folder = path.substr(0, path.find_last_of(os::Separators()));
  throw host::ProgramEnded{os::RunExecutableCopy(image, folder, name)};
}

void Terminate(int16_t code) {
  host::Machine& m = host::Bound();
  m.ownHandlers = false;
  m.TakeCapture();
  throw host::ProgramEnded{code & 0xFF};
}
