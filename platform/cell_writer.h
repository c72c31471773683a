#pragma once
// The changed cells of the text page as terminal output, in few bytes: only
// the cells that differ from what the terminal shows, an attribute only when
// it differs from the one in force, and nothing reset between two
// presentations. (ncurses puts the attributes back to normal after every
// refresh and sends foreground and background together at every colour
// change: 24 + 10 bytes more for a highlight that moves in a menu.)
//
// Only sequences that every common emulator shows alike go out: cursor
// addressing, SGR, the cursor's visibility and the glyphs themselves. No
// repeat (REP, CSI n b: tmux before 3.5 repeats only ASCII, GNU screen
// ignores it) and no erase (its colour depends on back-colour erase, which
// GNU screen has off by default): every cell is written as its glyph.
//
// The writer knows nothing of curses: the terminal's control sequences come
// in as strings and functions, filled in from terminfo by the backend.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/cell_look.h"
#include "platform/text_page.h"

namespace platform {

// How a glyph of the page travels to the terminal.
enum class GlyphBytes {
  kUtf8,   // its Unicode glyph in UTF-8
  kCp437,  // its own code page 437 byte (a PC-ANSI terminal), controls as stand-ins
};

// The terminal's control sequences with their parameters filled in. Rows and
// columns are from 0. moveTo and resetAttributes are needed, and the codes
// of every look the writer is given; the others may be empty where the
// terminal lacks them.
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;
  std::function<std::string(int column)> toColumn;
  std::function<std::string(int row)> toRow;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string resetAttributes;
  std::string bold;
  std::string reverse;
  std::string hideCursor;
  std::string showCursor;
  // Automatic margins off and on: how the bottom-right cell is written on a
  // terminal that would scroll after it (no xenl). Without them that cell is
  // left alone, as ncurses leaves it.
  std::string wrapOff;
  std::string wrapOn;
};

class CellWriter {
 public:
  // lastCellScrolls: writing the bottom-right cell of the page scrolls the
  // terminal (automatic margins without the wait to wrap, terminfo am
  // without xenl, on a terminal of exactly 80 x 25).
  CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look,
             GlyphBytes glyphs = GlyphBytes::kUtf8, bool lastCellScrolls = false);

  // The terminal shows `shown` now (say, painted by someone else); its
  // cursor position and visibility are not known, its attributes are
  // `attributes` where given.
  void Assume(const TextPageBytes& shown, std::optional<CellLook> attributes = std::nullopt);
  // Appends what turns the terminal's picture into `page`, then puts the
  // cursor at (row, column) and shows it, or hides it.
  void Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn, std::string& out);
  // Whether the bottom-right cell of the page is the terminal's own and
  // scrolls it when written (it stops being so on a larger terminal).
  void SetLastCellScrolls(bool scrolls) { lastCellScrolls_ = scrolls; }
  // The bytes that show a page character on the terminal.
  std::string Glyph(std::uint8_t c) const;

 private:
  bool Changed(const TextPageBytes& page, int row, int column) const;
  void MoveTo(const TextPageBytes& page, int row, int column, std::string& out);
  void SetLook(const CellLook& look, std::string& out);
  void WriteCell(const TextPageBytes& page, int row, int column, std::string& out);

  TerminalCodes codes_;
  std::function<CellLook(std::uint8_t)> look_;
  GlyphBytes glyphs_;
  bool lastCellScrolls_;
  TextPageBytes shown_{};
  int row_ = -1;  // the terminal's cursor; -1 when not known
  int column_ = -1;
  std::optional<CellLook> current_;  // the attributes in force, when known
  int cursorVisible_ = -1;           // 0 hidden, 1 shown, -1 not known
};

}  // namespace platform
