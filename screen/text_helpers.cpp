#include "screen/text_helpers.h"

namespace screen {

std::string FileNameOf(std::string_view path) { return std::string(path); }
std::string IntToText(std::int16_t n) { return std::to_string(n); }
std::int16_t DigitsToInt(std::string_view) { return 0; }

}  // namespace screen
