// Test helper: the README's vexarun example (its key script, its mkdir line
// and its command lines that use the key script), run as a reader would
// type it, in a fresh folder that holds what the README assumes: keys.txt,
// build/vexarun and build/VEXADEMO.EXE made from examples/demo.
#ifndef VEXA_TOOLS_VEXARUN_README_EXAMPLE_TEST_H
#define VEXA_TOOLS_VEXARUN_README_EXAMPLE_TEST_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/vexapack/tool_process_test.h"

namespace readme_example {

struct Example {
  std::string keys;                   // the indented block that holds HOME DEL DEL
  std::string mkdir;                  // the "mkdir -p" line
  std::vector<std::string> commands;  // the build/vexarun lines with --keys keys.txt
};

inline Example Read() {
  std::ifstream in(std::string(VEXA_SOURCE_DIR) + "/README.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Example e;
  const std::string indent = "    ";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = lines[i].rfind(indent, 0) == 0 ? lines[i].substr(indent.size()) : "";
    if (text.rfind("mkdir -p ", 0) == 0 && e.mkdir.empty()) e.mkdir = text;
    if (text.rfind("build/vexarun ", 0) == 0 && text.find(" --keys keys.txt ") != std::string::npos)
      e.commands.push_back(text);
    if (text.find("HOME DEL DEL") != std::string::npos && e.keys.empty()) {
      size_t first = i, last = i;
      while (first > 0 && lines[first - 1].rfind(indent, 0) == 0) --first;
      while (last + 1 < lines.size() && lines[last + 1].rfind(indent, 0) == 0) ++last;
      for (size_t k = first; k <= last; ++k) e.keys += lines[k].substr(indent.size()) + "\n";
    }
  }
  return e;
}

// Every "/tmp/" of a README line moved into the folder dir.
inline std::string Relocated(std::string line, const std::string& dir) {
  for (size_t at = line.find("/tmp/"); at != std::string::npos; at = line.find("/tmp/", at + dir.size() + 5))
    line.insert(at, dir);
  return line;
}

struct Ran {
  tool_process::Result result;
  std::string dir;  // the folder the lines ran in; /tmp/X is dir/tmp/X
};

inline Ran RunAsWritten(const Example& e, const std::string& command) {
  Ran ran;
  ran.dir = testing_support::ScratchDir();
  std::filesystem::create_directories(ran.dir + "/build");
  std::filesystem::create_symlink(tool_process::Tool("vexarun"), ran.dir + "/build/vexarun");
  tool_process::Result built = tool_process::Vexapack(
      {"build", "-o", ran.dir + "/build/VEXADEMO.EXE", std::string(VEXA_SOURCE_DIR) + "/examples/demo"});
  EXPECT_EQ(built.code, 0) << built.err;
  testing_support::WriteFile(ran.dir + "/keys.txt", testing_support::Bytes(e.keys.begin(), e.keys.end()));
  std::string script = "cd '" + ran.dir + "' && " + Relocated(e.mkdir, ran.dir) + " && " +
                       Relocated(command, ran.dir);
  ran.result = tool_process::Run({"/bin/sh", "-c", script});
  return ran;
}

}  // namespace readme_example

#endif
