#pragma once
// The ends of the program. Each one unwinds to main() (or to the test that
// runs the program) as a ProgramEnd, so that the terminal is always restored
// and the exit code can be observed.
#include <string>
#include <string_view>

namespace platform {

// Exhausted memory when a screen is saved (the file errors beyond errno are
// in platform/files/file_errors.h).
inline constexpr int kOutOfMemory = 203;

struct ProgramEnd {
  int exitCode = 0;
  // The one line for standard error (an I/O failure, or where an error
  // screen's path led), or empty.
  std::string report;
  // Whether the page's rows above the console cursor stay in the shell.
  bool leaveScreen = false;
};

// Ends the program with exit code 0 after the farewell: the page's rows
// above the console cursor stay readable in the shell, then the note (if
// any) on standard error.
[[noreturn]] void EndProgram(const std::string& note = {});
// The automatic I/O check: a failure (error number above 0) ends the program
// at once with exit code and report, e.g. "dvcfg: I/O error 13 (Permission
// denied) writing DV.CFG". Zero returns.
void IoCheck(int error, std::string_view operation, std::string_view file);
[[noreturn]] void IoFailure(int error, std::string_view operation, std::string_view file);
std::string IoErrorText(int error);
// A name as it may go to standard error: every byte that is not printable
// ASCII as \xNN, so that a file name can never send a control sequence.
std::string PrintableName(std::string_view name);

}  // namespace platform
