/*
 * Starts programs with posix_spawnp, waits for them and turns their wait status into one exit
 * code. Start sends a child's streams to files and returns at once, so the caller has to call Wait
 * for the pid. Run collects the output through two pipes instead: it spawns the child, drains both
 * pipes to their ends and only then waits. Both go through Spawn, which builds the argument and
 * environment arrays.
 */
#include "tools/common/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace child_process {
namespace {

// An entry without '=' is returned whole, since find then gives npos. That lets a bare NAME match
// a variable.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The result points into strings, which have to outlive it and stay unchanged. The null pointer at
// the end is what marks the end of argv and envp for the spawn call.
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
  // Local copies, because the spawn call wants pointers to non-const characters.
  std::vector<std::string> args = argv, env = Environment(envChanges);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  return posix_spawnp(pid, argp[0], actions, nullptr, argp.data(), envp.data());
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
      // poll ignores a negative descriptor, so a closed pipe is skipped while the other is read
      // on. POLLHUP also leads to a read, because data may still be waiting when the writer has
      // gone.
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

}  // namespace

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool changed = false;
    // With A=0, B=2 and C=3 in our environment, the changes A=1 and B keep only C=3 here, and the
    // loop below then appends A=1.
    for (const std::string& c : changes) changed = changed || NameOf(c) == NameOf(entry);
    if (!changed) env.push_back(entry);
  }
  for (const std::string& c : changes)
    if (c.find('=') != std::string::npos) env.push_back(c);
  return env;
}

int Start(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges, const Streams& streams,
          pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  if (!streams.in.empty()) posix_spawn_file_actions_addopen(&actions, 0, streams.in.c_str(), O_RDONLY, 0);
  if (!streams.out.empty()) posix_spawn_file_actions_addopen(&actions, 1, streams.out.c_str(), kWrite, 0644);
  // The actions run in the order they were added, so standard output is already redirected when
  // standard error is made a copy of it.
  if (streams.errToOut)
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else if (!streams.err.empty())
    posix_spawn_file_actions_addopen(&actions, 2, streams.err.c_str(), kWrite, 0644);
  int started = Spawn(argv, envChanges, &actions, pid);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// A child ended by signal 9 gives 128 + 9 = 137.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return ExitCode(status);
}

Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges) {
  Result r;
  int outPipe[2], errPipe[2];
  // The pipe ends close on exec, so the child keeps only the copies that dup2 makes on 1 and 2.
  // After this early return started is false and startError is still 0.
  if (argv.empty() || pipe2(outPipe, O_CLOEXEC) != 0) return r;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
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
  // Our write ends have to be closed before draining. While they are open the pipes never reach
  // their end, and Drain would not return.
  close(outPipe[1]);
  close(errPipe[1]);
  if (!r.started) {
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
  }
  // Drained before the wait: a child that fills a pipe stops until someone reads, and would not
  // end.
  Drain(outPipe[0], errPipe[0], &r.out, &r.err);
  r.code = Wait(pid);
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
    // An empty entry in PATH stands for the current folder. Errors leave ec set, and the search
    // goes on with the next folder.
    fs::file_status st = fs::status(fs::path(dir.empty() ? "." : dir) / name, ec);
    if (!ec && fs::is_regular_file(st) && (st.permissions() & anyExec) != fs::perms::none) return true;
  }
  return false;
}

}  // namespace child_process
