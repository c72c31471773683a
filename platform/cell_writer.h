#pragma once
// The changed cells of the text page as terminal output, in few bytes: only
// the cells that differ from what the terminal shows, a colour only when it
// differs from the one in force, a run of one glyph as the glyph and a
// repeat, and nothing reset between two presentations. (ncurses puts the
// attributes back to normal after every refresh and sends foreground and
// background together at every colour change: 24 + 10 bytes more for a
// highlight that moves in a menu.)
//
// The writer knows nothing of curses: the terminal's control sequences come
// in as functions, filled in from terminfo by the backend. It needs a
// terminal that does not scroll when the bottom-right cell is written
// (terminfo xenl, or a terminal larger than the page).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/text_page.h"

namespace platform {

// How an attribute byte looks on the terminal.
struct CellLook {
  int foreground = 7;  // terminal colour numbers
  int background = 0;
  bool bold = false;
  bool operator==(const CellLook&) const = default;
};

// The terminal's control sequences with their parameters filled in. Rows and
// columns are from 0. moveTo, foreground, background and resetAttributes are
// needed; the others may be empty where the terminal lacks them.
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;
  std::function<std::string(int column)> toColumn;
  std::function<std::string(int row)> toRow;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  // Repeats the glyph just written `count` more times.
  std::function<std::string(int count)> repeat;
  std::string resetAttributes;
  std::string bold;
  std::string hideCursor;
  std::string showCursor;
};

class CellWriter {
 public:
  CellWriter(TerminalCodes codes, std::function<CellLook(std::uint8_t attr)> look);

  // The terminal shows `shown` now (say, cleared by someone else); its
  // attributes, cursor position and cursor visibility are not known.
  void Assume(const TextPageBytes& shown);
  // Appends what turns the terminal's picture into `page`, then puts the
  // cursor at (row, column) and shows it, or hides it.
  void Update(const TextPageBytes& page, bool cursorVisible, int cursorRow, int cursorColumn, std::string& out);
  // Appends the attribute reset that hands the terminal back plain.
  void Finish(std::string& out);

 private:
  bool Changed(const TextPageBytes& page, int row, int column) const;
  void MoveTo(const TextPageBytes& page, int row, int column, std::string& out);
  void SetLook(const CellLook& look, std::string& out);
  void WriteRun(const TextPageBytes& page, int row, int column, std::string& out, int* written);

  TerminalCodes codes_;
  std::function<CellLook(std::uint8_t)> look_;
  TextPageBytes shown_{};
  int row_ = -1;  // the terminal's cursor; -1 when not known
  int column_ = -1;
  std::optional<CellLook> current_;  // the attributes in force, when known
  int cursorVisible_ = -1;           // 0 hidden, 1 shown, -1 not known
};

}  // namespace platform
