// The host seam on POSIX systems. Linux-only calls (O_TMPFILE,
// /proc/self/exe) are used where they exist and have portable fall-backs,
// so that the file builds on any POSIX system with a C++17 compiler.
#include "host_common/os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace os {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

int OpenRead(const std::string& path) { return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int CreateTruncate(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int OpenReadWrite(const std::string& path) { return open(path.c_str(), O_RDWR | O_CLOEXEC); }

bool Close(int fd) { return close(fd) == 0; }

int64_t Read(int fd, void* data, size_t size) {
  ssize_t n;
  while ((n = read(fd, data, size)) < 0 && errno == EINTR) {
  }
  return n;
}

int64_t Write(int fd, const void* data, size_t size) {
  ssize_t n;
  while ((n = write(fd, data, size)) < 0 && errno == EINTR) {
  }
  return n;
}

int64_t ReadAt(int fd, void* data, size_t size, uint64_t offset) {
  ssize_t n;
  while ((n = pread(fd, data, size, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
  }
  return n;
}

int64_t WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  ssize_t n;
  while ((n = pwrite(fd, data, size, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
  }
  return n;
}

int64_t Seek(int fd, int64_t offset, int whence) { return lseek(fd, static_cast<off_t>(offset), whence); }

bool Truncate(int fd, uint64_t size) { return ftruncate(fd, static_cast<off_t>(size)) == 0; }

namespace {

void FromStat(const struct stat& st, FileInfo* info) {
  info->kind = S_ISREG(st.st_mode) ? Kind::kFile : S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
  info->size = static_cast<uint64_t>(st.st_size);
  info->mtime = st.st_mtim.tv_sec;
  info->mtimeNanos = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  info->writable = (st.st_mode & 0222) != 0;
}

}  // namespace

bool Info(const std::string& path, FileInfo* info) {
  struct stat st;
  *info = FileInfo();
  if (stat(path.c_str(), &st) != 0) return false;
  FromStat(st, info);
  return true;
}

bool InfoOf(int fd, FileInfo* info) {
  struct stat st;
  *info = FileInfo();
  if (fstat(fd, &st) != 0) return false;
  FromStat(st, info);
  return true;
}

bool SetModified(int fd, std::time_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mtime;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return futimens(fd, times) == 0;
}

bool SetModifiedAt(const std::string& path, std::time_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mtime;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool Rename(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool Remove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names->push_back(e->d_name);
  }
  closedir(dir);
  return true;
}

int CreateTemp(std::string* pattern) {
  int fd = mkstemp(&(*pattern)[0]);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) == 0) return fd;
  int fault = errno;
  close(fd);
  unlink(pattern->c_str());
  errno = fault;
  return -1;
}

bool MakeTempFolder(std::string* pattern) { return mkdtemp(&(*pattern)[0]) != nullptr; }

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

int OpenSpool() {
  std::string folder = TempFolder();
  int fd = -1;
#ifdef O_TMPFILE
  fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd < 0) {
    // No O_TMPFILE here or on this file system: a named file, unlinked at once.
    std::string path = folder + "/vexapack-XXXXXX";
    fd = mkstemp(&path[0]);
    if (fd >= 0) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      unlink(path.c_str());
    }
  }
  return fd;
}

bool FreeSpace(const std::string& path, uint64_t* available, uint64_t* total) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return false;
  *available = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  *total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

std::string OwnPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.string();
#if defined(__APPLE__)
  char buf[PATH_MAX];
  uint32_t size = sizeof buf;
  char real[PATH_MAX];
  if (_NSGetExecutablePath(buf, &size) == 0 && realpath(buf, real)) return real;
#endif
  return "";
}

const char* ExecutableSuffix() { return ""; }

bool SamePathText(const std::string& a, const std::string& b) { return a == b; }

const char* Separators() { return "/"; }

bool LocalTime(std::time_t t, std::tm* out) { return localtime_r(&t, out) != nullptr; }

std::time_t FromLocalTime(std::tm* fields) { return std::mktime(fields); }

bool UtcTime(std::time_t t, std::tm* out) { return gmtime_r(&t, out) != nullptr; }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

int TerminalWidth(std::FILE* stream) {
  struct winsize size;
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void RedrawLine(std::FILE* stream, const std::string& text) {
  std::fprintf(stream, "\r%s\x1b[K", text.c_str());
  std::fflush(stream);
}

// ---- Child processes --------------------------------------------------------

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

// Starts argv with the file actions given; 0 or the reason it did not.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges,
          const posix_spawn_file_actions_t* actions, pid_t* pid) {
  if (argv.empty()) return EINVAL;
  std::vector<std::string> args = argv, env = Environment(envChanges);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  return posix_spawnp(pid, argp[0], actions, nullptr, argp.data(), envp.data());
}

// A pipe whose ends are closed in children (pipe2 with O_CLOEXEC, which
// not every POSIX system has).
bool ClosingPipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return true;
}

// Reads both pipes to their ends, whichever has data first, so that a
// child filling one of them never blocks.
void Drain(int outFd, int errFd, std::string* out, std::string* err) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {out, err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool changed = false;
    for (const std::string& c : changes) changed = changed || NameOf(c) == NameOf(entry);
    if (!changed) env.push_back(entry);
  }
  for (const std::string& c : changes)
    if (c.find('=') != std::string::npos) env.push_back(c);
  return env;
}

int StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges,
               const Streams& streams, ChildId* id) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  if (!streams.in.empty()) posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
  if (!streams.out.empty()) posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(), kWrite, 0644);
  if (streams.errToOut)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else if (!streams.err.empty())
    posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(), kWrite, 0644);
  pid_t pid = -1;
  int started = Spawn(argv, envChanges, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  *id = pid;
  return started;
}

int WaitChild(ChildId id) {
  int status = 0;
  while (waitpid(static_cast<pid_t>(id), &status, 0) < 0)
    if (errno != EINTR) return -1;
  return ExitCode(status);
}

ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges) {
  ChildResult r;
  int outPipe[2], errPipe[2];
  if (argv.empty() || !ClosingPipe(outPipe)) return r;
  if (!ClosingPipe(errPipe)) {
    close(outPipe[0]);
    close(outPipe[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid;
  r.startError = Spawn(argv, envChanges, &actions, &pid);
  r.started = r.startError == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (!r.started) {
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
  }
  Drain(outPipe[0], errPipe[0], &r.out, &r.err);
  r.code = WaitChild(pid);
  return r;
}

bool StartsHostPrograms() { return true; }

bool NamesAreBytes() { return true; }

int ExecutableCopy(const std::string& path, int skip) {
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  if (lseek(in, skip, SEEK_SET) != skip) {
    close(in);
    return -1;
  }
  int out = -1;
  std::string named;
#if defined(__linux__)
  out = memfd_create("vexa-program", 0);
#endif
  if (out < 0) {
    // No memfd_create: a file only we can read and run, named until it has
    // been started.
    named = TempFolder() + "/vexa-program-XXXXXX";
    out = mkstemp(&named[0]);
    if (out >= 0) fchmod(out, 0700);
  }
  char buf[65536];
  ssize_t n;
  while (out >= 0 && (n = read(in, buf, sizeof buf)) > 0)
    if (write(out, buf, static_cast<size_t>(n)) != n) {
      close(out);
      out = -1;
    }
  close(in);
  if (!named.empty()) {
    // The descriptor of a reopened file, so that the copy can go at once:
    // fexecve runs it by its descriptor.
    if (out >= 0) {
      close(out);
      out = open(named.c_str(), O_RDONLY);
    }
    unlink(named.c_str());
  }
  return out;
}

int RunExecutableCopy(int image, const std::string& folder, const std::string& name) {
  pid_t pid = fork();
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
    if (chdir(folder.c_str()) == 0) fexecve(image, argv, environ);
    _exit(2);
  }
  close(image);
  int status = 0;
  int code = 2;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) code = ExitCode(status);
  return code;
}

bool OnPath(const std::string& name) {
  namespace fs = std::filesystem;
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  const fs::perms anyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    fs::file_status st = fs::status(fs::path(dir.empty() ? "." : dir) / name, ec);
    if (!ec && fs::is_regular_file(st) && (st.permissions() & anyExec) != fs::perms::none) return true;
  }
  return false;
}

namespace {

const int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlierStopHandling[3];
int stopPipe[2] = {-1, -1};
volatile sig_atomic_t stopCaught = 0;
// How often a wait for a child looks whether it has ended.
const int kChildPollMs = 20;

void NoteStop(int signal) {
  if (!stopCaught) stopCaught = signal;
  if (stopPipe[1] >= 0) {
    ssize_t ignored = write(stopPipe[1], "", 1);
    (void)ignored;
  }
}

bool ChildEnded(pid_t pid) {
  siginfo_t info;
  info.si_pid = 0;
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits up to ms for the child to end, woken early by a stop request when
// stops count.
bool ChildEndsWithin(pid_t pid, int ms, bool stops) {
  for (int waited = 0;; waited += kChildPollMs) {
    if (ChildEnded(pid)) return true;
    if ((stops && stopCaught) || (ms >= 0 && waited >= ms)) return false;
    struct pollfd stop = {stops ? stopPipe[0] : -1, POLLIN, 0};
    poll(&stop, 1, kChildPollMs);
  }
}

}  // namespace

void CatchStops() {
  stopCaught = 0;
  if (pipe(stopPipe) != 0) {
    stopPipe[0] = stopPipe[1] = -1;
  } else {
    for (int fd : stopPipe) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  }
  struct sigaction note = {};
  note.sa_handler = NoteStop;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no SA_RESTART: a wait in progress returns with EINTR
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &note, &earlierStopHandling[i]);
}

void ReleaseStops() {
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &earlierStopHandling[i], nullptr);
  for (int& fd : stopPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int StopCaught() { return stopCaught; }

ChildWait AwaitChild(ChildId id, int timeoutMs) {
  if (ChildEndsWithin(static_cast<pid_t>(id), timeoutMs, true)) return ChildWait::kEnded;
  return stopCaught ? ChildWait::kStopped : ChildWait::kTimedOut;
}

void EndChild(ChildId id, int graceMs) {
  pid_t pid = static_cast<pid_t>(id);
  kill(pid, SIGTERM);
  if (!ChildEndsWithin(pid, graceMs, false)) kill(pid, SIGKILL);
}

ChildExit ReapChild(ChildId id) {
  ChildExit end;
  int status = 0;
  while (waitpid(static_cast<pid_t>(id), &status, 0) < 0)
    if (errno != EINTR) return end;
  end.code = ExitCode(status);
  if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
    end.signalName = strsignal(end.signal);
  }
  return end;
}

}  // namespace os
