// What both tools' command lines share: usage without arguments, --help
// and --version, one-line errors naming the option and the word, numbers
// read whole.
#ifndef VEXA_TOOLS_COMMON_COMMAND_LINE_H
#define VEXA_TOOLS_COMMON_COMMAND_LINE_H

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace command_line {

enum { kExitUsage = 64 };

// The whole of text as a decimal number in [min, max]. False with the
// reason ("'abc' is not a number", "'-3' is out of range (0 to 9)") in
// why.
bool ParseNumber(const std::string& text, int64_t min, int64_t max, int64_t* value, std::string* why);

// A check for an option's value by ParseNumber; a failure reads
// "--option: 'abc' is not a number".
CLI::Validator Number(int64_t min, int64_t max);

// Sets app up as the tools' command lines are: --version printing
// "NAME VERSION", errors as one line "NAME: what".
void Conventions(CLI::App* app);

// Parses the command line. Returns -1 when the program goes on; otherwise
// the exit code after the usage (no arguments, on standard error), the
// help, the version or the error line was printed.
int Parse(CLI::App* app, int argc, char** argv);

}  // namespace command_line

#endif
