// Running another program from a tool: always an argument vector, never a
// shell command line, so that no file name can change what runs.
#ifndef VEXA_TOOLS_COMMON_CHILD_PROCESS_H
#define VEXA_TOOLS_COMMON_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace child_process {

// The environment of a child: ours, with each NAME=VALUE of changes in
// place of the variable NAME, and each bare NAME of changes removed.
std::vector<std::string> Environment(const std::vector<std::string>& changes);

// Where a started child's standard streams go. Files are created or
// truncated; an empty path leaves the stream as ours is.
struct Streams {
  std::string in = "/dev/null";
  std::string out, err;
  bool errToOut = false;  // standard error joins standard output
};

// Starts argv[0] (searched on PATH unless it holds a slash) with argv, the
// environment changed by envChanges and the streams. Returns 0 with *pid
// set, or the reason it did not start (ENOENT when there is no such
// program).
int Start(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges, const Streams& streams,
          pid_t* pid);

// Waits for pid to end (through interruptions by signals). Returns its exit
// code, 128 + the signal when a signal ended it.
int Wait(pid_t pid);

// The exit code of a wait status: 128 + the signal when a signal ended it.
int ExitCode(int status);

struct Result {
  bool started = false;  // false: the program was not found or could not start
  int startError = 0;    // why it did not start: ENOENT when not found on PATH
  int code = -1;         // exit code; 128 + signal when killed
  std::string out, err;  // what it wrote on standard output and error
};

// Runs argv[0] (looked up on PATH) with argv and the environment changed
// by envChanges, standard input from /dev/null, and waits for it,
// collecting what it writes.
Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges = {});

// True when name is on PATH as a file with an execute bit.
bool OnPath(const std::string& name);

}  // namespace child_process

#endif
