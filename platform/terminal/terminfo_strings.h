#pragma once
// The terminal's control sequences as terminfo describes them, ready to be
// sent by the cell writer (padding taken out, parameters filled in), and the
// facts about the terminal that its quirks are decided from. Needs a
// terminal description set up (setupterm or newterm) before use.
#include <functional>
#include <string>

#include "platform/terminal/terminal_quirks.h"

namespace platform {

// A terminfo string without its padding ("$<5>"): the delays are for real
// terminals of old, and the writer sends its strings as they are.
std::string WithoutPadding(const char* cap);
// The capability's string, or empty when the terminal lacks it.
std::string Capability(const char* name);
// The capability with one number filled in; empty when the terminal lacks it.
std::function<std::string(int)> WithParameter(const char* name);
// What the loaded description says about the terminal, with the locale's
// code set and the user's NO_COLOR.
TerminalFacts LoadedTerminalFacts(const std::string& codeset);
}  // namespace platform
