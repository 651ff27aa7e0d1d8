// The program path, starting a program in the installer's place, and the
// end of the process, on the host.
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_services.h"
#include "platform/host/host_machine.h"
#include "platform/video.h"

extern char** environ;

namespace host {
namespace {

// The bytes to leave out of the file to run it on the host, or -1 when it
// does not start like a program the host can run: an ELF executable or a
// script with "#!" (0), or the host's stand-in for a DOS .EXE, "MZ" and a
// script (2), which the installer takes for an MZ program.
int HostRunnable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  char head[4] = {0, 0, 0, 0};
  ssize_t n = read(fd, head, sizeof head);
  close(fd);
  if ((n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!')) return 0;
  return n == 4 && std::memcmp(head, "MZ#!", 4) == 0 ? 2 : -1;
}

// A copy of the file in memory that can be executed whatever the file's
// mode bits (extracted files carry none). Not close-on-exec, so that a
// script's interpreter can open it.
int ExecutableCopy(const std::string& path, int skip) {
  int in = open(path.c_str(), O_RDONLY);
  if (in < 0) return -1;
  if (lseek(in, skip, SEEK_SET) != skip) {
    close(in);
    return -1;
  }
  int out = memfd_create("vexa-program", 0);
  char buf[65536];
  ssize_t n;
  while (out >= 0 && (n = read(in, buf, sizeof buf)) > 0)
    if (write(out, buf, static_cast<size_t>(n)) != n) {
      close(out);
      out = -1;
    }
  close(in);
  return out;
}

}  // namespace
}  // namespace host

const char* ProgramPath() { return host::Bound().programPath.c_str(); }

int16_t RunProgram(const char* name) {
  host::Machine& m = host::Bound();
  std::string path, leaf;
  struct stat st;
  if (!m.drives.ResolvePath(name, false, &path, &leaf) || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  if (!m.config.runHostPrograms) {
    char drive = m.drives.CurrentLetter();
    std::string dir = m.drives.CurrentDirectory(drive);
    m.refusedProgram = std::string(1, drive) + ":" + dir + (dir == "\\" ? "" : "\\") + leaf;
    return -1;
  }
  int skip = host::HostRunnable(path);
  if (skip < 0) return -1;
  int image = host::ExecutableCopy(path, skip);
  if (image < 0) return -1;
  // Past this point the program has taken the installer's place, under
  // the system's break and fault handling.
  m.ownHandlers = false;
  m.TakeCapture();
  if (m.hooks.beforeProgram) m.hooks.beforeProgram();
  m.end = host::EndKind::kProgramStarted;
  m.startedProgram = path;
  std::string folder = path.substr(0, path.rfind('/'));
  pid_t pid = fork();
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(name), nullptr};
    if (chdir(folder.c_str()) == 0) fexecve(image, argv, environ);
    _exit(2);
  }
  close(image);
  int status = 0;
  int code = 2;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  throw host::ProgramEnded{code};
}

void Terminate(int16_t code) {
  host::Machine& m = host::Bound();
  m.ownHandlers = false;
  m.TakeCapture();
  throw host::ProgramEnded{code & 0xFF};
}
