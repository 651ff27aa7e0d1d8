// Faults a test injects into the host machine: the machine's own, set by
// its owner before or during a run.
#ifndef VEXA_PLATFORM_HOST_FAULTS_H
#define VEXA_PLATFORM_HOST_FAULTS_H

#include <set>
#include <string>

namespace host {

struct Faults {
  // Bytes that writes may still put on the disk before it is full; from then
  // on writes come short without failing. Negative: no limit.
  long diskBytesLeft = -1;
  // Bytes that reads of files opened for reading may still ask for; the
  // read that asks for more fails (-1), and so does every later one.
  // Negative: no limit.
  long readBytesLeft = -1;
  // Allocations that still succeed before every later one fails. Negative:
  // no limit.
  int allocationsLeft = -1;
  // Upper-case DOS names (without path) whose CreateFile fails.
  std::set<std::string> failCreate;
  // Paths, exactly as the caller passes them, whose ChangeDir fails.
  std::set<std::string> failChangeDir;
};

}  // namespace host

#endif
