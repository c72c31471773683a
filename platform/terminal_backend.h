#pragma once
// The backend of the program: the text page shown on a real terminal through
// ncursesw, keys read from it as the PC keyboard delivers them.
//
// ncurses paints the whole page (at start, after a resize, after a stop);
// the changes in between go out through the cell writer where the terminal
// allows it, in fewer bytes than ncurses' own refresh. stdscr and ncurses'
// copy of the screen follow the page all the same, so that whenever ncurses
// paints again it paints the page and sends nothing the writer has sent.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/cell_writer.h"
#include "platform/key_decoder.h"
#include "platform/terminal_look.h"
#include "platform/text_page.h"

namespace platform {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal (raw, no echo, colours); false when the
  // terminal cannot be used, with the reason in error.
  bool Start(std::string* error);
  // Gives the terminal back as it was, dropping input still pending.
  void Stop();
  // Whether glyphs beyond ASCII can be shown (a UTF-8 locale).
  bool Utf8() const { return utf8_; }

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
  // Input: the decoder set up for the locale; resizes and continues taken.
  void StartInput();
  void HandleWakes();

  bool started_ = false;
  bool utf8_ = true;
  bool colour_ = false;
  bool sixteen_ = false;
  bool repaint_ = true;
  bool noticeShown_ = false;
  int cursorVisibility_ = -1;
  TextPageBytes shown_{};
  ColourPairs pairs_;
  // The bytes read from the terminal, put together into keys.
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point lastByte_{};
  // Sends the changed cells between two full repaints, on a terminal with
  // UTF-8, colours and the control sequences it needs.
  std::optional<CellWriter> writer_;
  // The bottom-right cell can be written without scrolling the screen.
  bool lastCellSafe_ = false;
  int writerVisibility_ = -1;  // the cursor as the writer last left it
  std::string plainColours_;   // attributes off, light grey on black
  std::string cursorCodes_[2];  // hide, show
};

}  // namespace platform
