// The DOS build's compile rules (cmake/vexa_dos.cmake) in a project of their
// own, under both generators the build supports: a change to a header that
// a DOS source or the start-up code includes rebuilds that object and what
// is linked from it, and a build with nothing changed does nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/test_machine.h"

namespace {

using testing_support::ScratchDir;

void Write(const std::string& path, const std::string& text) {
  testing_support::WriteFile(path, testing_support::Bytes(text.begin(), text.end()));
}

// Runs command with its output captured; false when it failed.
bool RunCommand(const std::string& command, std::string* output) {
  output->clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
  return pclose(pipe) == 0;
}

// Gives path a modification time one second past reference's, so that no
// build tool can take it for older than what reference was built from.
void TouchAfter(const std::string& path, const std::string& reference) {
  struct stat st;
  ASSERT_EQ(stat(reference.c_str(), &st), 0) << reference;
  struct timespec times[2] = {st.st_mtim, st.st_mtim};
  times[0].tv_sec += 1;
  times[1].tv_sec += 1;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

const char kProject[] = R"(cmake_minimum_required(VERSION 3.20)
project(dos_depends CXX)
include(@SOURCE@/cmake/vexa_dos.cmake)
vexa_dos_compile(objects ${CMAKE_SOURCE_DIR}/unit.cpp)
vexa_dos_assemble(start ${CMAKE_SOURCE_DIR}/start.S)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/linked.bin
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/linked.bin
  DEPENDS ${objects} ${start}
  COMMENT "DOS link")
add_custom_target(stub ALL DEPENDS ${CMAKE_BINARY_DIR}/linked.bin)
)";

TEST(DosBuild, HeaderChangesRebuildTheirObjectsAndTheLink) {
  struct Case {
    const char* generator;
    const char* header;   // changed between two builds
    const char* rebuilt;  // the compile that must run again
  } cases[] = {
      {"Unix Makefiles", "sub/unit.h", "DOS compile unit.cpp"},
      {"Unix Makefiles", "sub/start.inc", "DOS assemble start.S"},
      {"Ninja", "sub/unit.h", "DOS compile unit.cpp"},
      {"Ninja", "sub/start.inc", "DOS assemble start.S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.generator) + ", " + c.header);
    std::string dir = ScratchDir(), src = dir + "/src", bin = dir + "/bin";
    std::string project = kProject;
    project.replace(project.find("@SOURCE@"), 8, VEXA_SOURCE_DIR);
    std::filesystem::create_directories(src + "/sub");
    Write(src + "/CMakeLists.txt", project);
    Write(src + "/unit.cpp", "#include \"sub/unit.h\"\nint Unit() { return kUnit; }\n");
    Write(src + "/sub/unit.h", "enum { kUnit = 1 };\n");
    Write(src + "/start.S", "#include \"sub/start.inc\"\n\t.code16\n\tmovw $UNIT, %ax\n");
    Write(src + "/sub/start.inc", "#define UNIT 1\n");
    std::string out, build = std::string(VEXA_CMAKE) + " --build " + bin;
    ASSERT_TRUE(RunCommand(std::string(VEXA_CMAKE) + " -G \"" + c.generator + "\" -S " + src + " -B " + bin, &out)) << out;
    ASSERT_TRUE(RunCommand(build, &out)) << out;
    ASSERT_NE(out.find("DOS link"), std::string::npos) << out;
    ASSERT_TRUE(RunCommand(build, &out)) << out;
    for (const char* step : {"DOS compile", "DOS assemble", "DOS link"})
      EXPECT_EQ(out.find(step), std::string::npos) << "nothing changed, yet:\n" << out;
    TouchAfter(src + "/" + c.header, bin + "/linked.bin");
    ASSERT_TRUE(RunCommand(build, &out)) << out;
    EXPECT_NE(out.find(c.rebuilt), std::string::npos) << out;
    EXPECT_NE(out.find("DOS link"), std::string::npos) << out;
  }
}

// mkexe's limits: a program past either one is not written and the fault
// names its figure; at the figures themselves it is written.
TEST(DosBuild, MkexeRefusesAProgramPastItsLimits) {
  std::string mkexe = std::string(VEXA_BUILD_DIR) + "/platform/dos/mkexe";
  std::string image = std::string(VEXA_BUILD_DIR) + "/platform/dos/VEXASTUB.bin";
  std::string out, exe = ScratchDir() + "/STUB.EXE";
  ASSERT_TRUE(RunCommand(mkexe + " " + image + " " + exe, &out)) << out;
  unsigned bytes = 0, memory = 0;
  ASSERT_EQ(std::sscanf(out.substr(out.find(": ", 7) + 2).c_str(), "%u bytes", &bytes), 1) << out;
  ASSERT_EQ(std::sscanf(out.substr(out.find("needs ")).c_str(), "needs %u bytes", &memory), 1) << out;
  std::remove(exe.c_str());
  struct Case {
    unsigned maxBytes, maxMemory;
    std::string fault;  // empty: written
  } cases[] = {
      {bytes, memory, ""},
      {bytes - 1, memory, std::to_string(bytes) + " bytes, more than the limit of " + std::to_string(bytes - 1)},
      {bytes, memory - 1,
       "needs " + std::to_string(memory) + " bytes of memory to start, more than the limit of " +
           std::to_string(memory - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxBytes) + " " + std::to_string(c.maxMemory));
    bool ok = RunCommand(mkexe + " " + image + " " + exe + " " + std::to_string(c.maxBytes) + " " +
                             std::to_string(c.maxMemory), &out);
    EXPECT_EQ(ok, c.fault.empty()) << out;
    EXPECT_EQ(std::filesystem::exists(exe), c.fault.empty());
    EXPECT_NE(out.find(c.fault), std::string::npos) << out;
    std::remove(exe.c_str());
  }
}

}  // namespace
