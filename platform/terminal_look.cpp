#include "platform/terminal_look.h"

namespace platform {

void ColourPairs::Start(Palette palette) { palette_ = palette; }

int ColourPairs::PairOf(int foreground, int background) {
  // Pair 0 is light grey on black (default colours are never switched on),
  // so every other combination gets a pair of its own: all 64 of an
  // eight-colour terminal fit.
  if (foreground == COLOR_WHITE && background == COLOR_BLACK) return 0;
  short& pair = pairs_[foreground * 16 + background];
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
  *pair = PairOf(look.foreground, look.background);
  if (*pair == 0 && !(look.foreground == COLOR_WHITE && look.background == COLOR_BLACK)) {
    // Out of pairs: the eight-colour form of the cell where it has one,
    // else light grey on black.
    look = LookOf(attr, Palette::kEight);
    *pair = PairOf(look.foreground, look.background);
    if (*pair == 0) look = LookOf(0x07, palette_);
  }
  return look;
}

attr_t CursesAttributes(const CellLook& look) {
  return (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
}

chtype AcsFor(std::uint8_t c) {
  switch (c) {
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: return ACS_BLOCK;
    default: return 0;
  }
}

}  // namespace platform
