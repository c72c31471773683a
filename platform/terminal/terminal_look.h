#pragma once
// How a cell of the PC's text page looks on a curses terminal: its colour
// pair and attributes, the same look the cell writer gives it, and where
// neither Unicode nor code page 437 can be shown, its line-drawing stand-in.

#include <cstdint>

#include "platform/terminal/cell_look.h"
#include "platform/terminal/ncurses.h"

namespace platform {

// The colour pairs of the colour combinations met so far; one per
// (foreground, background), never one per cell.
class ColourPairs {
 public:
  // After start_color() where the terminal has colours.
  void Start(Palette palette);
  // How an attribute byte is shown, with its pair (0: light grey on black,
  // or no colour at all). The look is what the terminal really shows, also
  // when the pairs have run out.
  CellLook Shown(std::uint8_t attr, int* pair);

 private:
  // The pair of a look's colours, found under key among the pairs of the
  // VGA colours (vga) or of the terminal's sixteen.
  int PairOf(bool vga, int key, int foreground, int background);

  Palette palette_ = Palette::kNone;
  // Key -> pair, 0 not yet allocated: for the sixteen colours foreground * 16
  // + background, for the VGA colours the attribute byte.
  short pairs_[2][256] = {};
  short nextPair_ = 1;
};

// The curses attributes of a look (bold, reverse; the colours go in the pair).
attr_t CursesAttributes(const CellLook& look);

// Line-drawing glyphs for a terminal that cannot show Unicode; 0 for a
// character that has none.
chtype AcsFor(std::uint8_t c);

}  // namespace platform
