#include "platform/terminal_look.h"

namespace platform {
namespace {

// PC colour n (0 to 7) as curses colour: blue and red, cyan and brown trade places.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void ColourPairs::Start(bool colour, bool sixteen) {
  colour_ = colour;
  sixteen_ = sixteen;
}

int ColourPairs::PairFor(std::uint8_t attr, bool* bold) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  *bold = false;
  if (!colour_) return 0;
  std::uint8_t key = attr;
  short fgc, bgc;
  if (sixteen_) {
    fgc = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
    bgc = static_cast<short>(kCursesColour[bg & 7] + (bg & 8));
  } else {
    // Eight colours: a bright foreground is its base colour in bold, a
    // bright background its base colour.
    *bold = (fg & 8) != 0;
    key = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 7));
    fgc = kCursesColour[fg & 7];
    bgc = kCursesColour[bg & 7];
  }
  // Pair 0 is light grey on black (default colours are never switched on),
  // so every other combination gets a pair of its own: all 64 of an
  // eight-colour terminal fit.
  if (fgc == COLOR_WHITE && bgc == COLOR_BLACK) return 0;
  if (pairs_[key] == 0) {
    if (nextPair_ >= COLOR_PAIRS) {
      // Out of pairs: fall back to the eight-colour form of the cell.
      if (sixteen_) {
        const std::uint8_t base = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 7));
        if (pairs_[base] != 0) {
          *bold = (fg & 8) != 0;
          return pairs_[base];
        }
      }
      return 0;
    }
    init_pair(nextPair_, fgc, bgc);
    pairs_[key] = nextPair_++;
  }
  return pairs_[key];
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
