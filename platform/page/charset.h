#pragma once
// How the terminal encodes characters, judged once from the locale's code
// set: the key decoder reads typed characters in it and the terminal's
// quirks choose the glyphs by it.
#include <cstdint>
#include <string_view>

namespace platform {

// How the terminal encodes typed characters.
enum class InputCharset : std::uint8_t {
  kUtf8,    // UTF-8, mapped back to code page 437
  kLatin1,  // one byte each, ISO 8859-1 (what a non-UTF-8 locale is taken as)
  kCp437,   // one byte each, already code page 437 (a PC-ANSI terminal)
};

// How a locale's code set (nl_langinfo(CODESET)) encodes typed and shown
// characters: UTF-8, code page 437 (IBM437, CP437, 437, IBM-437, in any
// case), or else one byte each taken as Latin-1.
InputCharset CharsetOfCodeset(std::string_view codeset);

}  // namespace platform
