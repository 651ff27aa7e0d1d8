#include "tools/common/command_line.h"
#include "tools/common/shown_text.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "host_common/os/os.h"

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
  // /x is a path on every host, never an option (CLI11 would take it for
  // one on Windows); subcommands added later inherit this.
  app->allow_windows_style_options(false);
  app->set_version_flag("--version", app->get_name() + " " VEXA_VERSION);
  app->failure_message([](const CLI::App* failed, const CLI::Error& e) {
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
  // UTF-8 on every host (on Windows from the wide command line); CLI11
  // takes the arguments after the program's name in reverse order.
  std::vector<std::string> args = os::ProgramArguments(argc, argv);
  if (!args.empty()) args.erase(args.begin());
  std::reverse(args.begin(), args.end());
  try {
    app->parse(args);
  } catch (const CLI::ParseError& e) {
    return app->exit(e) == 0 ? 0 : kExitUsage;
  }
  return -1;
}

}  // namespace command_line
