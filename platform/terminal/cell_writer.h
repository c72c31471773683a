#pragma once
// The changed cells of the text page as terminal output, in few bytes: only
// the cells that differ from what the terminal shows, an attribute only when
// it differs from the one in force, and nothing reset between two
// presentations. (ncurses puts the attributes back to normal after every
// refresh and sends foreground and background together at every colour
// change: 24 + 10 bytes more for a highlight that moves in a menu.)
//
// Only sequences that every common emulator shows alike go out: every cell
// is written as its glyph, with no repeat and no erase (doc/terminals.md).
//
// The writer knows nothing of curses: the terminal's control sequences come
// in as strings and functions, filled in from terminfo by the backend.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/terminal/cell_look.h"
#include "platform/page/text_page.h"

namespace platform {

// How a glyph of the page travels to the terminal.
enum class GlyphBytes {
  kUtf8,   // its Unicode glyph in UTF-8
  kCp437,  // its own code page 437 byte (a PC-ANSI terminal), controls as stand-ins
  kAscii,  // frames in the terminal's line drawing, the rest as ASCII stand-ins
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
  // The line-drawing character set on and off, and what to send in it for
  // each VT100 line-drawing letter (terminfo acsc: letter, byte, ...); for
  // GlyphBytes::kAscii.
  std::string lineDrawingOn;
  std::string lineDrawingOff;
  std::string lineDrawing;
};

class CellWriter {
 public:
  // marginScrolls: writing the bottom-right cell of the terminal scrolls it
  // (automatic margins without the wait to wrap: terminfo am without xenl).
  CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look,
             GlyphBytes glyphs = GlyphBytes::kUtf8, bool marginScrolls = false);

  // The terminal shows `shown` now (say, painted by someone else); its
  // attributes, cursor position and cursor visibility are not known.
  void Assume(const TextPageBytes& shown);
  // Nothing the terminal shows is known: the next Update writes every cell.
  void Forget();
  // The terminal's size (80 x 25 until told): where its bottom-right cell is,
  // and on a terminal of fewer than 25 rows which page rows it shows.
  void SetTerminalSize(int columns, int rows);
  // The page row (from 0) on the terminal's first row: 0, or 1 on a terminal
  // of 24 rows whose view is moved down to show row 25. A change forgets
  // what the terminal shows: the next Update writes every cell in view.
  void SetTopRow(int top);
  int TopRow() const { return top_; }
  // Appends what turns the terminal's picture into `page`, then puts the
  // cursor at (row, column) and shows it, or hides it.
  void Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn, std::string& out);
  // Appends what blanks the cells of a larger terminal beyond the page, in
  // light grey on black: blanks written, never an erase.
  void BlankBeyondPage(std::string& out);

 private:
  // The bytes that show a page character; whether they need the
  // line-drawing set (1) or the plain one (0).
  std::string Glyph(std::uint8_t c, int* lineDrawing) const;
  bool Changed(const TextPageBytes& page, int row, int column) const;
  void MoveTo(const TextPageBytes& page, int row, int column, std::string& out);
  void SetLook(const CellLook& look, std::string& out);
  void SetCharacterSet(int lineDrawing, std::string& out);
  // Writes one glyph at (row, column) of the page, or beyond it on a larger
  // terminal, in the look; false when it is out of view, or the terminal's
  // bottom-right cell and cannot be written without scrolling.
  bool Put(int row, int column, const CellLook& look, std::uint8_t c, std::string& out);
  // Where the page row is on the terminal.
  int TerminalRow(int row) const { return row - top_; }

  TerminalCodes codes_;
  std::function<CellLook(std::uint8_t)> look_;
  GlyphBytes glyphs_;
  bool marginScrolls_;
  int columns_ = kColumns;  // the terminal's size
  int rows_ = kRows;
  int top_ = 0;  // the page row on the terminal's first row
  TextPageBytes shown_{};
  bool forgotten_ = false;  // every cell to be written
  int row_ = -1;  // the terminal's cursor (as a page row); -1 when not known
  int column_ = -1;
  std::optional<CellLook> current_;  // the attributes in force, when known
  int lineDrawing_ = -1;             // the character set in force: 1 line drawing, 0 plain, -1 not known
  int cursorVisible_ = -1;           // 0 hidden, 1 shown, -1 not known
};

}  // namespace platform
