#include "platform/terminal/terminal_look.h"

#include "platform/page/cp437.h"

namespace platform {

void ColourPairs::Start(Palette palette) { palette_ = palette; }

int ColourPairs::PairOf(bool vga, int key, int foreground, int background) {
  // Pair 0 is light grey on black (default colours are never switched on),
  // so every other combination gets a pair of its own: all 64 of an
  // eight-colour terminal fit.
  if (!vga && foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  short& pair = pairs_[vga ? 1 : 0][key & 255];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, static_cast<short>(foreground), static_cast<short>(background));
    pair = nextPair_++;
  }
  return pair;  // 0 when out of pairs
}

CellLook ColourPairs::Shown(std::uint8_t attr, int* pair) {
  CellLook look = LookOf(attr, palette_);
  *pair = 0;
  if (palette_ == Palette::kNone) return look;
  const bool vga = palette_ == Palette::kVga;
  *pair = PairOf(vga, vga ? attr : look.foreground * 16 + look.background, look.foreground, look.background);
  if (*pair == 0 && (vga || !(look.foreground == COLOR_WHITE && look.background == COLOR_BLACK))) {
    // Out of pairs: the eight-colour form of the cell where it has one,
    // else light grey on black.
    look = LookOf(attr, Palette::kEight);
    *pair = PairOf(false, look.foreground * 16 + look.background, look.foreground, look.background);
    if (*pair == 0) look = LookOf(0x07, Palette::kEight);
  }
  return look;
}

attr_t CursesAttributes(const CellLook& look) {
  return (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
}

chtype AcsFor(std::uint8_t c) {
  const char letter = LineDrawingLetter(c);
  return letter == 0 ? 0 : NCURSES_ACS(letter);
}

}  // namespace platform
