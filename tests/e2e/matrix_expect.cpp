#include "matrix_expect.h"

#include <cstdio>

#include "e2e_support.h"
#include "platform/page/cp437.h"

namespace e2e::matrix {
namespace {

// Rule "line drawing": without UTF-8 the frames (single and double alike),
// the tees and crosses, the shades and the full block are drawn with the
// terminal's alternate character set (VT100 special graphics), which an
// emulator shows as these glyphs; 0 for a character that has none.
char32_t LineDrawingGlyph(std::uint8_t c) {
  switch (c) {
    case 218: case 201: case 213: case 214: return U'\u250C';  // ┌ (l)
    case 191: case 187: case 184: case 183: return U'\u2510';  // ┐ (k)
    case 192: case 200: case 212: case 211: return U'\u2514';  // └ (m)
    case 217: case 188: case 190: case 189: return U'\u2518';  // ┘ (j)
    case 196: case 205: return U'\u2500';                      // ─ (q)
    case 179: case 186: return U'\u2502';                      // │ (x)
    case 197: case 206: case 215: case 216: return U'\u253C';  // ┼ (n)
    case 195: case 204: case 198: case 199: return U'\u251C';  // ├ (t)
    case 180: case 185: case 181: case 182: return U'\u2524';  // ┤ (u)
    case 194: case 203: case 209: case 210: return U'\u252C';  // ┬ (w)
    case 193: case 202: case 207: case 208: return U'\u2534';  // ┴ (v)
    case 176: case 177: case 178: return U'\u2592';            // ▒ (a, the checkerboard)
    case 219: return U'\u2588';                                // █ (0)
    default: return 0;
  }
}

std::string Utf8(char32_t c) {
  std::string s;
  platform::AppendUtf8(s, c);
  return s;
}

std::string Describe(const ShownCell& c) {
  std::string s = std::string("'").append(Utf8(c.ch)) + "' fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg);
  if (c.bold) s += " bold";
  if (c.reverse) s += " reverse";
  return s;
}

}  // namespace

Depth DepthOf(const std::string& term) {
  const Captured tput = RunCaptured({"/usr/bin/tput", "-T" + term, "colors"}, "/");
  const int colours = tput.status == 0 ? std::atoi(tput.out.c_str()) : -1;
  if (colours >= 256 || term == "xterm" || term == "putty" || term == "mlterm") return Depth::kVga;
  return colours >= 16 ? Depth::kSixteen : colours >= 8 ? Depth::kEight : Depth::kMono;
}

ShownCell Expected(std::uint8_t ch, std::uint8_t attr, const Look& look) {
  ShownCell cell;
  // Rule "glyph": the Unicode glyph of the byte (1 to 31 and 127 as the PC's
  // pictures, 0 and 255 blank); without UTF-8 the line drawing, else the
  // byte's plain ASCII stand-in.
  if (look.glyphs == Glyphs::kUnicode) {
    cell.ch = platform::Cp437ToUnicode(ch);
  } else {
    const char32_t drawn = LineDrawingGlyph(ch);
    cell.ch = drawn != 0 ? drawn : static_cast<unsigned char>(platform::Cp437ToAscii(ch));
  }
  const int fg = attr & 15, bg = attr >> 4;
  switch (look.depth) {
    case Depth::kVga:
      // Rule "VGA": PC colour n is the 256-colour entry nearest its VGA
      // colour, which no theme changes.
      cell.fg = VgaOf(fg);
      cell.bg = VgaOf(bg);
      break;
    case Depth::kSixteen:
      // Rule "sixteen": PC colour n is palette colour AnsiOf(n), foreground
      // and background, bright ones included; light grey on black too is
      // set, never left to the terminal's default colours.
      cell.fg = AnsiOf(fg);
      cell.bg = AnsiOf(bg);
      break;
    case Depth::kEight:
      // Rule "eight": a bright foreground is its base colour in bold; a
      // bright background shows as its base colour.
      cell.fg = AnsiOf(fg & 7);
      cell.bg = AnsiOf(bg & 7);
      cell.bold = (fg & 8) != 0;
      break;
    case Depth::kMono:
      // Rule "monochrome": the terminal's own colours; a background other
      // than black in reverse video, a bright foreground in bold.
      cell.fg = kDefaultColor;
      cell.bg = kDefaultColor;
      cell.reverse = bg != 0;
      cell.bold = (fg & 8) != 0;
      break;
  }
  return cell;
}

std::vector<std::string> Differences(const PtyTerminal& t, const platform::TextPageBytes& page, const Look& look,
                                     int top) {
  std::vector<std::string> out;
  for (int row = 1 + top; row <= platform::kRows && row - top <= t.Rows(); ++row) {
    for (int col = 1; col <= platform::kColumns; ++col) {
      const std::size_t at = platform::CellOffset(col, row);
      const ShownCell want = Expected(page.bytes[at], page.bytes[at + 1], look);
      const int shown = row - top;
      ShownCell got{t.CellChar(col, shown), t.CellFg(col, shown), t.CellBg(col, shown), t.Bold(col, shown),
                    t.Reverse(col, shown)};
      // A blank shows no foreground, nor bold; in reverse video its
      // foreground is what shows.
      if (want.ch == U' ' && !want.reverse) {
        got.fg = want.fg;
        got.bold = want.bold;
      }
      if (got.ch != want.ch || got.fg != want.fg || got.bg != want.bg || got.bold != want.bold ||
          got.reverse != want.reverse) {
        char where[24];
        std::snprintf(where, sizeof where, "(%d,%d) ", col, row);
        out.push_back(where + Describe(got) + ", want " + Describe(want));
      }
    }
  }
  return out;
}

}  // namespace e2e::matrix
