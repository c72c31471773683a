#pragma once
// The terminal's control sequences as terminfo describes them, ready to be
// sent by the cell writer: padding taken out, parameters filled in. Needs a
// terminal description set up (setupterm or newterm) before use.
#include <functional>
#include <string>

namespace platform {

// A terminfo string without its padding ("$<5>"): the delays are for real
// terminals of old, and the writer sends its strings as they are.
std::string WithoutPadding(const char* cap);
// The capability's string, or empty when the terminal lacks it.
std::string Capability(const char* name);
// The capability with one number filled in; empty when the terminal lacks it.
std::function<std::string(int)> WithParameter(const char* name);
// The terminal's repeat in the one form that repeats any glyph just written,
// also one of several UTF-8 bytes: the character, then CSI n b. None when
// the terminal has no repeat, or another form of it.
std::function<std::string(int)> RepeatCode();

}  // namespace platform
