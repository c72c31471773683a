#pragma once
// How an attribute byte of the PC's text page (background * 16 +
// foreground) looks on a terminal: its colours at the depth the terminal
// has, and bold and reverse where they stand in for what it lacks.
#include <cstdint>

namespace platform {

// The terminal's default colour: what a monochrome terminal shows, and what
// an attribute reset leaves on any terminal.
inline constexpr int kDefaultColour = -1;

struct CellLook {
  int foreground = kDefaultColour;  // terminal (ANSI) colour numbers
  int background = kDefaultColour;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

// The colours a terminal has for the page.
enum class Palette {
  kNone,     // monochrome: the PC's monochrome rules
  kEight,    // a bright foreground is its base colour in bold
  kSixteen,  // all sixteen as they are
  kVga,      // 256 colours: the PC's own VGA colours, from the colour cube and grey ramp
};

// PC colour n (0 to 15) as a terminal colour: blue and red, cyan and brown
// trade places; 8 + n is the bright form of n.
int TerminalColour(int pcColour);

// PC colour n (0 to 15) as the nearest entry of the 256-colour cube or grey
// ramp to the VGA colour the PC shows (#0000AA blue, #5555FF light blue, ...).
// Themes recolour the sixteen ANSI colours (urxvt's blue is #0000CD, its
// light blue #0000FF; konsole's blue #1D99F3): the cube stays as it is.
int VgaColour(int pcColour);

// The look of an attribute byte:
// - 256 colours: its foreground and background as VGA colours;
// - sixteen colours: its foreground and background as they are;
// - eight: the base colours, a bright foreground (8 to 15) in bold, a
//   bright background as its base colour;
// - none, the PC's monochrome rules: a background other than black in
//   reverse video, a bright foreground (8 to 15) in bold, as on eight
//   colours. So the highlights all stay visible: the main menu's light cyan
//   on cyan is bold reverse, its highlight (light cyan on black) bold; the
//   lists' light grey on blue is reverse, their highlight (light grey on
//   black) plain; Miscellaneous's light blue on blue is bold reverse, its
//   highlight bold; a field (light grey on blue) is reverse beside its bold
//   reverse label (light blue on blue). The desktop's black on light grey and
//   a list's light grey on blue both show as reverse: they never meet without
//   a frame or a shadow (dark grey on black: bold) between them.
CellLook LookOf(std::uint8_t attr, Palette palette);

}  // namespace platform
