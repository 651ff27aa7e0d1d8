// Test helper: the example of docs/vexarun.md (its key script, its mkdir
// line and its command lines that use the key script), run as a reader
// would type it, in a fresh folder that holds what the page assumes:
// keys.txt, build/vexarun and build/VEXADEMO.EXE made from examples/demo.
#ifndef VEXA_TESTS_MANUAL_EXAMPLE_H
#define VEXA_TESTS_MANUAL_EXAMPLE_H

#include <string>
#include <vector>

#include "tests/tool_process.h"

namespace testing_support {

struct ManualExample {
  std::string keys;                   // the indented block that holds HOME DEL DEL
  std::string mkdir;                  // the "mkdir -p" line
  std::vector<std::string> commands;  // the build/vexarun lines with --keys keys.txt
};

// The example as docs/vexarun.md shows it.
ManualExample ReadManualExample();

// Every "/tmp/" of an example's line moved into the folder dir.
std::string Relocated(std::string line, const std::string& dir);

struct RanExample {
  ProcessResult result;
  std::string dir;  // the folder the lines ran in; /tmp/X is dir/tmp/X
};

// Runs the example's mkdir line and then command, in a fresh folder.
RanExample RunAsWritten(const ManualExample& e, const std::string& command);

}  // namespace testing_support

#endif
