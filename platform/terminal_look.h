#pragma once
// How a cell of the PC's text page looks on a curses terminal: its colour
// pair (with bold standing in for a bright foreground on eight colours) and,
// where Unicode cannot be shown, its line-drawing stand-in.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include <cstdint>

namespace platform {

// The colour pairs of the attributes met so far; one per (foreground,
// background) combination, never one per cell.
class ColourPairs {
 public:
  // After start_color(): whether the terminal has colours, and 16 or more.
  void Start(bool colour, bool sixteen);
  // The pair of an attribute byte; bold set where a bright foreground must
  // be shown in bold. Pair 0 is light grey on black.
  int PairFor(std::uint8_t attr, bool* bold);

 private:
  bool colour_ = false;
  bool sixteen_ = false;
  short pairs_[256] = {};  // attribute -> colour pair, 0 not yet allocated
  short nextPair_ = 1;
};

// Line-drawing glyphs for a terminal that cannot show Unicode; 0 for a
// character that has none.
chtype AcsFor(std::uint8_t c);

}  // namespace platform
