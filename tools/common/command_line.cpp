/*
 * Gives the tools one way to read numbers and to report errors on the command line. Number wraps
 * ParseNumber as a CLI11 check, Conventions sets the version flag and the form of error messages,
 * and Parse runs CLI11 and maps its outcome to an exit code. Conventions has to come before Parse,
 * and after the app has its name.
 */
#include "tools/common/command_line.h"
#include "tools/common/shown_text.h"

#include <charconv>
#include <iostream>

namespace command_line {

bool ParseNumber(const std::string& text, int64_t min, int64_t max, int64_t* value, std::string* why) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a plus sign, so one is skipped here. What is left may be empty, as
  // for "+".
  if (begin != end && *begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, *value);
  if (begin == end || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    *why = "'" + text + "' is not a number";
    return false;
  }
  // The range error is tested first because from_chars then leaves *value unset. A number that
  // fits int64_t but not the limits is still stored in *value.
  if (ec == std::errc::result_out_of_range || *value < min || *value > max) {
    *why = "'" + text + "' is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
    return false;
  }
  return true;
}

CLI::Validator Number(int64_t min, int64_t max) {
  return CLI::Validator(
      [min, max](std::string& text) {
        int64_t value;
        std::string why;
        // An empty string tells CLI11 that the value passed.
        return ParseNumber(text, min, max, &value, &why) ? std::string() : why;
      },
      "NUMBER");
}

void Conventions(CLI::App* app) {
  app->set_version_flag("--version", app->get_name() + " " VEXA_VERSION);
  app->failure_message([](const CLI::App* failed, const CLI::Error& e) {
    // An error may come from a subcommand, but the message names the program at the top.
    const CLI::App* top = failed;
    while (top->get_parent()) top = top->get_parent();
    return top->get_name() + ": " + shown_text::Shown(e.what()) + " (see " + top->get_name() + " --help)\n";
  });
}

int Parse(CLI::App* app, int argc, char** argv) {
  if (argc <= 1) {
    std::cerr << app->help();
    return kExitUsage;
  }
  try {
    app->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, with exit code 0. Its other codes all become
    // kExitUsage.
    return app->exit(e) == 0 ? 0 : kExitUsage;
  }
  return -1;
}

}  // namespace command_line
