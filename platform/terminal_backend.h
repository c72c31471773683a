#pragma once
// The backend of the program: the text page shown on a real terminal through
// ncursesw, keys read from it as the PC keyboard delivers them.
//
// ncurses paints the whole page (at start, after a resize, after a stop);
// the changes in between go out through the cell writer where the terminal
// allows it, in fewer bytes than ncurses' own refresh. stdscr and ncurses'
// copy of the screen follow the page all the same, so that whenever ncurses
// paints again it paints the page and sends nothing the writer has sent.
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/cell_writer.h"
#include "platform/terminal_look.h"
#include "platform/terminal_quirks.h"
#include "platform/text_page.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal (raw, no echo, keypad, colours); false when the
  // terminal cannot be used, with the reason in error.
  bool Start(std::string* error);
  // Gives the terminal back as it was, dropping input still pending.
  void Stop();
  // Whether the text left after the end may be UTF-8 (a UTF-8 locale, not
  // a code page 437 terminal).
  bool Utf8() const { return !quirks_.cp437Glyphs && !quirks_.asciiGlyphs; }

  void Present() override;
  std::optional<KeyEvent> NextKey(bool wait) override;
  void DiscardInput() override;

 private:
  bool TooSmall() const;
  void ShowSizeNotice();
  void RepaintAll();
  void StartWriter();
  void PresentThroughWriter();
  bool WriterUsable() const;
  // Makes ncurses' idea of the terminal true again after the writer's
  // output: attributes, cursor visibility, cursor position.
  void HandBack();
  void DrawCell(int index);
  void DrawChangedCells();
  // The page as the terminal shows it once ncurses has painted stdscr: on a
  // code page 437 terminal ncurses sends ASCII stand-ins, which the writer
  // then replaces.
  TextPageBytes PaintedByCurses() const;
  // Puts typed bytes together into characters of the locale; a character
  // once its last byte has come.
  std::optional<char32_t> DecodeByte(unsigned char byte);

  bool started_ = false;
  bool utf8_ = true;  // the locale is UTF-8 (typed bytes too)
  TerminalQuirks quirks_;
  bool repaint_ = true;
  int cursorVisibility_ = -1;
  TextPageBytes shown_{};
  ColourPairs pairs_;
  std::mbstate_t inputState_{};
  // Sends the changed cells between two full repaints, on a terminal whose
  // glyphs it can send (UTF-8 or code page 437) with the control sequences
  // it needs.
  std::optional<CellWriter> writer_;
  int writerVisibility_ = -1;  // the cursor as the writer last left it
  std::string plainColours_;   // attributes off, light grey on black where there are colours
  std::string cursorCodes_[2];  // hide, show
};

}  // namespace platform
