#pragma once
// Small conversions the screens need: the file-name part of a path, the
// decimal text of a number and the number held in a text.
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// The part of the path behind its last backslash.
std::string FileNameOf(std::string_view path);
// The decimal digits of n; a negative n gets a minus sign before the digits
// of its magnitude.
std::string IntToText(std::int16_t n);
// The value of the decimal digits in the text, every other character
// ignored, in 16-bit arithmetic that wraps.
std::int16_t DigitsToInt(std::string_view text);

}  // namespace screen
