#pragma once
// What a terminal must show of the PC's text page: one cell of the page
// (code page 437 byte, attribute) turned into the glyph, colours and
// attributes a terminal emulator holds for it, at the colour depth of the
// TERM the program is given and with the glyphs its locale allows. Every
// rule of that mapping lives here, each with its name, so that a matrix of
// emulators, TERM values and locales can be checked cell by cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/page/text_page.h"
#include "pty_terminal.h"

namespace e2e::matrix {

// Colours as the program must use them for a TERM.
enum class Depth {
  kVga,      // 256 colours, and TERM xterm, putty, mlterm: the PC's VGA colours from the cube and grey ramp
  kSixteen,  // 16 or more colours: all sixteen PC colours as they are
  kEight,    // 8: a bright foreground is its base colour in bold, a bright background its base colour
  kMono,     // none: the PC's monochrome rules, background not black in reverse, bright foreground bold
};
// Glyphs as the locale allows them.
enum class Glyphs {
  kUnicode,      // a UTF-8 locale: every byte its Unicode glyph
  kLineDrawing,  // not UTF-8: frames and shades in the terminal's line drawing, the rest ASCII stand-ins
};

struct Look {
  Depth depth = Depth::kSixteen;
  Glyphs glyphs = Glyphs::kUnicode;
};
// The colour depth terminfo gives the TERM (tput colors), or 256 colours
// for the TERM values whose emulators show them whatever terminfo says.
Depth DepthOf(const std::string& term);

// One cell as a terminal emulator holds it.
struct ShownCell {
  char32_t ch = U' ';
  int fg = 0, bg = 0;  // palette index, or kDefaultColor
  bool bold = false;
  bool reverse = false;
};

// Rule by rule, what the cell of the page must look like.
ShownCell Expected(std::uint8_t ch, std::uint8_t attr, const Look& look);

// The cells of the terminal's top-left 80 x 25 that differ from the page,
// each named with what it shows and what it should; empty when none do.
// On a terminal of fewer rows, its rows against the page's from row top + 1
// on. The foreground of a blank is not looked at: nothing shows it.
std::vector<std::string> Differences(const PtyTerminal& t, const platform::TextPageBytes& page, const Look& look,
                                     int top = 0);

}  // namespace e2e::matrix
