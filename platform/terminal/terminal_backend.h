#pragma once
// The backend of the program: the text page shown on a real terminal through
// ncursesw, keys read from it as the PC keyboard delivers them.
//
// The page goes out through the cell writer: the whole page at start, after
// a resize, a stop or the size notice, the changed cells in between, in
// sequences every common emulator shows alike and in fewer bytes than
// ncurses' own refresh. ncurses sets the terminal up, clears it before a
// full repaint, shows the size notice and gives the terminal back; its own
// painting would use a repeat or an erase (doc/terminals.md says why not).
// stdscr and ncurses' copy of the screen follow the page all the
// same, so that ncurses sends nothing the writer has sent. Only on a
// terminal that lacks what the writer needs does ncurses paint the page.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/terminal/cell_writer.h"
#include "platform/keys/key_decoder.h"
#include "platform/terminal/terminal_look.h"
#include "platform/terminal/terminal_quirks.h"
#include "platform/page/text_page.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal (raw, no echo, colours); false when the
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
  // The fewest rows that show the page: rows 1 to 24, or 2 to 25.
  static constexpr int kViewRows = kRows - 1;
  bool TooSmall() const;
  // The page row on the terminal's first row: 1 on a terminal of 24 rows
  // while what the user works with is on row 25, else 0.
  int TopRowInView() const;
  int CursorRowInView() const;
  // Instead of the page: the size needed, this one's, and the way out.
  void ShowSizeNotice();
  // A key while the notice shows: Esc leaves, through the save prompt.
  void OnNoticeKey(const KeyEvent& key);
  void RepaintAll();
  void StartWriter();
  // The changed cells, or after a resize, a stop or the size notice the
  // whole page, sent by the writer.
  void PresentThroughWriter();
  // Makes ncurses' idea of the terminal true again after the writer's
  // output: attributes, cursor visibility, cursor position.
  void HandBack();
  void DrawCell(int index);
  // Input: the decoder set up for the locale; resizes and continues taken.
  void StartInput();
  void HandleWakes();
  // The cursor's move to the first column of the last row, where the shell
  // goes on after a stop.
  std::string StopPlace() const;
  void DrawChangedCells();

  bool started_ = false;
  bool utf8_ = true;  // the locale is UTF-8 (typed bytes too)
  TerminalQuirks quirks_;
  bool repaint_ = true;
  int top_ = 0;               // TopRowInView as last shown
  bool noticeAsks_ = false;   // the notice asks "Save Config ? [Y/N]"
  int cursorVisibility_ = -1;
  TextPageBytes shown_{};
  ColourPairs pairs_;
  // The bytes read from the terminal, put together into keys.
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastByte_{};
  // Sends the page: every cell at a full repaint, the changed ones in
  // between, on every terminal that has the control sequences it needs.
  std::optional<CellWriter> writer_;
  int writerVisibility_ = -1;  // the cursor as the writer last left it
  std::string plainColours_;   // attributes off, light grey on black where there are colours
  std::string cursorCodes_[2];  // hide, show
  std::string clearScreen_;     // attributes off, the screen cleared, the cursor home
  std::string keyModes_;        // cursor keys in normal mode, the meta key sending Esc
  std::string metaRestore_;     // the meta key's setting given back
};

}  // namespace platform
