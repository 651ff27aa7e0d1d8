/*
 * Runs a program with its output captured, and separately tells whether a name can be found on
 * PATH. RunChild spawns the child with a pipe for each output stream, closes its own write ends,
 * lets Drain empty both pipes and only then collects the exit status. Waiting first could hang,
 * since a child blocked on a full pipe does not exit.
 */
#include "tools/vexapack/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace vexapack {
namespace {

// The environment with each NAME=VALUE of extra replacing its NAME.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The comparison runs through the '=', so an extra PATH=/x replaces PATH=/usr/bin but leaves
    // PATHEXT=.EXE alone.
    for (const std::string& x : extra)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings themselves, so the vector must outlive the result and stay
// unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(&s[0]);
  p.push_back(nullptr);
  return p;
}

// Reads both pipes to their ends, whichever has data first, so that a
// child filling one of them never blocks.
void Drain(int outFd, int errFd, std::string* out, std::string* err) {
  struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {out, err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data must reach read too: its 0 is what retires the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the other pipe can be awaited alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
  ChildResult r;
  int outPipe[2], errPipe[2];
  if (argv.empty() || pipe2(outPipe, O_CLOEXEC) != 0) return r;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copies made by dup2 lose close-on-exec, so the program keeps 1 and 2 while the original
  // pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<std::string> args = argv, env = Environment(extraEnv);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  pid_t pid;
  r.startError = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  r.started = r.startError == 0;
  posix_spawn_file_actions_destroy(&actions);
  // Until the parent's write ends are closed, Drain would never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (!r.started) {
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
  }
  Drain(outPipe[0], errPipe[0], &r.out, &r.err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 gives 137.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

bool OnPath(const std::string& name) {
  namespace fs = std::filesystem;
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  const fs::perms anyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  while (std::getline(dirs, dir, ':')) {
    std::error_code ec;
    // An empty PATH entry means the current directory.
    fs::file_status st = fs::status(fs::path(dir.empty() ? "." : dir) / name, ec);
    if (!ec && fs::is_regular_file(st) && (st.permissions() & anyExec) != fs::perms::none) return true;
  }
  return false;
}

}  // namespace vexapack
