#pragma once
// What sets one terminal apart from another, decided once at start from
// what the terminal's description and the locale say, in one place
// (QuirksOf), each field with the terminals it is for.
//
// No repeat and no erase that relies on back-colour erase, on any terminal,
// are no quirk but a rule (doc/terminals.md).
#include <string>
#include <string_view>

#include "platform/terminal/cell_look.h"

namespace platform {

// What the terminal's description and the locale say about it.
struct TerminalFacts {
  std::string codeset;       // of the locale (nl_langinfo(CODESET))
  std::string name;          // the terminal type
  int colours = 0;           // terminfo colors; 0 or below when none
  bool autoMargins = false;  // am: writing the last column wraps
  bool waitsToWrap = false;  // xenl: ... only with the next glyph
  std::string lineDrawing;   // acsc: pairs of a VT100 line-drawing letter and what to send
  bool noColour = false;     // NO_COLOR set and not empty: the user asks for no colours
};

struct TerminalQuirks {
  // 256 colours (xterm-256color, putty-256color, rxvt-unicode-256color,
  // tmux-256color, ...): the PC's VGA colours from the colour cube, which
  // emulator themes leave alone. 16 colours: the sixteen as they are.
  Palette palette = Palette::kSixteen;
  // TERM=xterm, putty, mlterm: the emulators that set them (xterm, PuTTY and
  // pterm, mlterm) show 256 colours, though those terminfo entries give 8
  // (and a setaf of SGR 30-37 alone): the VGA colours go out as SGR 38;5;n
  // and 48;5;n, written here, not taken from the description.
  bool ownColourCodes = false;
  // Fewer than sixteen colours (xterm, xterm-color, screen, linux, the
  // PC-ANSI family): a bright foreground is its base colour in bold, a
  // bright background its base colour.
  bool brightAsBold = false;
  // Reverse video for a background and bold for a bright foreground.
  // No colours at all (vt100, vt220), or NO_COLOR set: the PC's monochrome
  // rules on any terminal.
  bool monochrome = false;
  // Automatic margins without the wait to wrap (pcansi, ansi.sys, ansi):
  // writing the bottom-right cell of the screen scrolls it.
  bool lastCellScrolls = false;
  // A code page 437 terminal (a locale whose code set is IBM437 or CP437;
  // a PC-ANSI terminal such as pcansi, ansi.sys, ansi, SyncTERM, whose line
  // drawing is sent as code page 437 bytes): every glyph goes out as its own
  // byte, as the PC shows it.
  bool cp437Glyphs = false;
  // Neither UTF-8 nor code page 437 (the C locale on any other terminal):
  // frames in the terminal's line drawing, the rest as ASCII stand-ins.
  bool asciiGlyphs = false;
  // xterm and mlterm (TERM=xterm*, mlterm*) send Alt + letter as a byte with
  // the high bit set unless told otherwise: their meta key is switched to
  // send Esc for the run (DECSET 1036), the setting before kept with
  // XTSAVE and given back with XTRESTORE at every end. Other emulators
  // that take TERM=xterm (VTE, konsole, PuTTY) send Esc anyway and ignore
  // both, as tmux, GNU screen and libvterm do.
  bool metaSendsEscape = false;
};

TerminalQuirks QuirksOf(const TerminalFacts& facts);

// What a line-drawing string (terminfo acsc: pairs of a VT100 line-drawing
// letter and the byte to send for it) sends for the letter; -1 when it has
// no pair for it.
int LineDrawingByte(std::string_view acsc, char letter);

}  // namespace platform
