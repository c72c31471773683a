#include "screen/text_helpers.h"

#include <utility>

#include "base/counted_string.h"

namespace screen {

std::string FileNameOf(std::string_view path) {
  path = base::AsText(path);
  // Only the backslash separates: a forward slash or a drive colon is part of
  // the name.
  std::size_t i = path.size();
  while (i > 0 && path[i - 1] != '\\') --i;
  return std::string(path.substr(i));
}

std::string IntToText(std::int16_t n) {
  // The magnitude is taken in a wider type so that -32768 has one too.
  const bool negative = n < 0;
  int value = negative ? -static_cast<int>(n) : n;
  std::string work;
  do {
    work.push_back(static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (negative) work.push_back('-');
  for (std::size_t i = 0; i < work.size() / 2; ++i) std::swap(work[i], work[work.size() - 1 - i]);
  return work;
}

std::int16_t DigitsToInt(std::string_view text) {
  text = base::AsText(text);
  // Read from the last character back; a non-digit neither counts nor
  // advances the power of ten. All arithmetic wraps at 16 bits.
  std::uint16_t total = 0;
  std::uint16_t power = 1;
  for (std::size_t i = text.size(); i > 0; --i) {
    const unsigned char c = static_cast<unsigned char>(text[i - 1]);
    if (c >= '0' && c <= '9') {
      total = static_cast<std::uint16_t>(total + (c - '0') * power);
      power = static_cast<std::uint16_t>(power * 10);
    }
  }
  return static_cast<std::int16_t>(total);
}

}  // namespace screen
