#pragma once
// A string of at most N characters stored as one length byte followed by N
// character bytes (code page 437). This is how every text of the
// configuration record is laid out; the bytes behind the length carry no
// meaning but are kept exactly as they are, since they are written back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace base {

template <std::size_t N>
struct CountedString {
  static_assert(N >= 1 && N <= 255);
  static constexpr std::size_t kCapacity = N;

  std::uint8_t length;
  std::uint8_t chars[N];

  // The length as it can be used: a length byte above the capacity (from a
  // damaged file) never lets a reader past the N characters.
  std::size_t Length() const { return length <= N ? length : N; }
  std::string_view View() const { return {reinterpret_cast<const char*>(chars), Length()}; }
  // The text, cut to the capacity. Only the characters it covers are written.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() <= N ? text.size() : N;
    std::memcpy(chars, text.data(), n);
    length = static_cast<std::uint8_t>(n);
  }
  // 1-based character access within the capacity.
  std::uint8_t& At(std::size_t i) { return chars[i - 1]; }
  std::uint8_t At(std::size_t i) const { return chars[i - 1]; }
};

// The working text of the screens and the line editor.
using Text255 = CountedString<255>;

// A text as a counted string can hold it: its first 255 characters. Every
// text argument of the screen toolkit is taken so.
constexpr std::string_view AsText(std::string_view text) { return text.substr(0, 255); }

}  // namespace base
