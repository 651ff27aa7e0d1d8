// Running another program from a tool: always an argument vector, never a
// shell command line, so that no file name can change what runs. The
// tools' names for the host seam's child processes (host_common/os/os.h).
#ifndef VEXA_TOOLS_COMMON_CHILD_PROCESS_H
#define VEXA_TOOLS_COMMON_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "host_common/os/os.h"

namespace child_process {

using Streams = os::Streams;
using Result = os::ChildResult;

// os::StartChild: 0 with *pid set, or why it did not start (ENOENT).
inline int Start(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges,
                 const Streams& streams, pid_t* pid) {
  return os::StartChild(argv, envChanges, streams, pid);
}
// os::WaitChild: the exit code, 128 + the signal that ended it.
inline int Wait(pid_t pid) { return os::WaitChild(pid); }
// os::RunChild: runs argv and collects what it writes.
inline Result Run(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges = {}) {
  return os::RunChild(argv, envChanges);
}
inline bool OnPath(const std::string& name) { return os::OnPath(name); }

}  // namespace child_process

#endif
