// Running another program from a tool: always an argument vector, never a
// shell command line, so that no file name can change what runs.
#ifndef VEXA_TOOLS_VEXAPACK_CHILD_PROCESS_H
#define VEXA_TOOLS_VEXAPACK_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace vexapack {

struct ChildResult {
  bool started = false;  // false: the program was not found or could not start
  int startError = 0;    // why it did not start: ENOENT when not found on PATH
  int code = -1;         // exit code; 128 + signal when killed
  std::string out, err;  // what it wrote on standard output and error
};

// Runs argv[0] (looked up on PATH) with argv and the current environment
// plus the NAME=VALUE entries of extraEnv, standard input from /dev/null,
// and waits for it.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// True when name is on PATH as a file with an execute bit.
bool OnPath(const std::string& name);

}  // namespace vexapack

#endif
