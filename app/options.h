#pragma once
// The command line: one table of the options, from which the arguments are
// read and --help is written; the manual page lists the same options (a test
// holds the two together). A new option is one more row.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class OptionKind {
  kAnswer,   // prints and exits at once, touching nothing (--help, --version)
  kTask,     // the one thing the run does instead of the editor (--print)
  kSetting,  // prepares the run, the editor's or a task's; may be repeated
};

struct Option {
  char shortName;             // '\0' when there is none
  std::string_view longName;  // without its two dashes
  std::string_view argument;  // the value's name (FILE), empty when it takes none
  OptionKind kind;
  // One sentence for --help and the start of its entry in the manual page.
  std::string_view help;
  // Carries the option out with its value: an answer or a task returns the
  // exit status; a setting returns 0, or reports a bad value on standard
  // error and returns 2.
  int (*run)(std::string_view value);
};

std::span<const Option> Options();

// An option as it was given, with its value.
struct GivenOption {
  const Option* option;
  std::string value;
};

struct Arguments {
  std::vector<GivenOption> given;  // in the order given
  std::string error;               // the one line of a bad command line, empty when sound
};

Arguments ReadArguments(int argc, const char* const* argv);

// The exit status of a bad command line (also of a terminal that cannot be used).
inline constexpr int kUsageError = 2;

// Reads the arguments and carries out the options: an answer at once (the
// first one given), then the settings in their order, then the task. Returns
// true with nothing carried out but the settings when the editor is to run;
// otherwise false with the exit status (a bad command line reported on
// standard error).
bool RunOptions(int argc, const char* const* argv, int& status);

std::string HelpText();

}  // namespace app
