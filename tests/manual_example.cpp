/*
 * Picks the worked example out of a Markdown page by the shape of its lines, then replays one of
 * its commands through /bin/sh. The replay moves the example's /tmp/ paths into a scratch folder
 * of its own, so that two runs share no files.
 */
#include "tests/manual_example.h"

#include <filesystem>
#include <fstream>

namespace testing_support {

ManualExample ReadManualExample() {
  std::ifstream in(std::string(VEXA_SOURCE_DIR) + "/docs/vexarun.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ManualExample e;
  const std::string indent = "    ";
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = lines[i].rfind(indent, 0) == 0 ? lines[i].substr(indent.size()) : "";
    if (text.rfind("mkdir -p ", 0) == 0 && e.mkdir.empty()) e.mkdir = text;
    if (text.rfind("build/vexarun ", 0) == 0 && text.find(" --keys keys.txt ") != std::string::npos)
      e.commands.push_back(text);
    if (text.find("HOME DEL DEL") != std::string::npos && e.keys.empty()) {
      // The block grows from the matching line both ways over indented neighbours; a line without
      // the four blanks, such as an empty one, ends it.
      size_t first = i, last = i;
      while (first > 0 && lines[first - 1].rfind(indent, 0) == 0) --first;
      while (last + 1 < lines.size() && lines[last + 1].rfind(indent, 0) == 0) ++last;
      for (size_t k = first; k <= last; ++k) e.keys += lines[k].substr(indent.size()) + "\n";
    }
  }
  return e;
}

std::string Relocated(std::string line, const std::string& dir) {
  // The search goes on behind the inserted dir and the five characters of "/tmp/". A dir that
  // itself holds "/tmp/" would otherwise be found again without end.
  for (size_t at = line.find("/tmp/"); at != std::string::npos; at = line.find("/tmp/", at + dir.size() + 5))
    line.insert(at, dir);
  return line;
}

RanExample RunAsWritten(const ManualExample& e, const std::string& command) {
  RanExample ran;
  ran.dir = ScratchDir();
  std::filesystem::create_directories(ran.dir + "/build");
  std::filesystem::create_symlink(ToolPath("vexarun"), ran.dir + "/build/vexarun");
  ProcessResult built =
      Vexapack({"build", "-o", ran.dir + "/build/VEXADEMO.EXE", std::string(VEXA_SOURCE_DIR) + "/examples/demo"});
  EXPECT_EQ(built.code, 0) << built.err;
  WriteFile(ran.dir + "/keys.txt", Bytes(e.keys.begin(), e.keys.end()));
  // With && a failed step ends the script, and its exit code becomes the result.
  std::string script = "cd '" + ran.dir + "' && " + Relocated(e.mkdir, ran.dir) + " && " +
                       Relocated(command, ran.dir);
  ran.result = RunProcess({"/bin/sh", "-c", script});
  return ran;
}

}  // namespace testing_support
