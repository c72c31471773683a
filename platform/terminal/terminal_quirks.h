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
};

struct TerminalQuirks {
  Palette palette = Palette::kSixteen;
  // Fewer than sixteen colours (xterm, xterm-color, screen, linux, the
  // PC-ANSI family): a bright foreground is its base colour in bold, a
  // bright background its base colour.
  bool brightAsBold = false;
  // No colours at all (vt100, vt220): the PC's monochrome rules, reverse
  // video for a background and bold for a bright foreground.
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
};

TerminalQuirks QuirksOf(const TerminalFacts& facts);

// What a line-drawing string (terminfo acsc: pairs of a VT100 line-drawing
// letter and the byte to send for it) sends for the letter; -1 when it has
// no pair for it.
int LineDrawingByte(std::string_view acsc, char letter);

}  // namespace platform
